#pragma once
// The downloader role: a setup program whose payload carries "downloadinformation" finds the
// fastest mirror, downloads the full installer beside itself in checked chunks (continuing a
// partial file) under a progress window, and offers to start it once its SHA-256 is the one its
// own definition carries.
#include "io/zp_xml_item.h"

#include <functional>

class ZpSfx;

// folder: where the file goes (the program's folder). program: the running program, copied as
// "setup.exe" beside the file when none is there (null: none is). runWizard starts the wizard on
// a downloaded ".dat" file. Shows every error itself.
void ZpRunDownloader(const ZpXmlItem& information, const ZpString& folder, ZpSfx* program,
                     const std::function<void(const ZpString& payload)>& runWizard);
