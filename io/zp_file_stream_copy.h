#pragma once

#include "core/zp_string.h"

class ZpStream;

// Copies the whole file into the stream when ZpPathExists accepts the path; false otherwise.
bool ZpCopyFileToStream(const ZpString& path, ZpStream& target);
