// The destinations of kivrun, each through the report's page setup: a page
// file, a PDF from the PDF printer, a rich-text document, a printer, or the
// viewer (on the display, or its page painted into a picture). A file is
// made beside its target and moved onto it only when the report ran whole.
#pragma once

#include <filesystem>

#include "platform/rtl/Strings.h"

class TVekReport;

void KivRunToKiv(TVekReport* Report, const std::filesystem::path& Target);
// The PDF printer must be the current printer, writing into Scratch.
void KivRunToPdf(TVekReport* Report, const std::filesystem::path& Target, const std::filesystem::path& Scratch);
void KivRunToRtf(TVekReport* Report, const std::filesystem::path& Target);
// To the current printer; Copies 0 keeps the report's own.
void KivRunToPrinter(TVekReport* Report, int Copies);
// Snapshot empty: the viewer on the display until it is closed; else the
// viewer at page K painted into the PNG file Snapshot.
void KivRunToViewer(TVekReport* Report, const std::filesystem::path& Snapshot, int K);
