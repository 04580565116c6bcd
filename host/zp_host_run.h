#pragma once

// The host's job: load, describe, process a file with automation and MIDI, save and load state.

#include "host/zp_host_options.h"

#include <iosfwd>

namespace zphost {

// Runs the whole job; messages go to out, errors to err. Returns the process exit code.
int RunHost(const HostOptions& options, std::ostream& out, std::ostream& err);

} // namespace zphost
