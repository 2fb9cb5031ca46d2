// kivtool's view command: the viewer window built for a page file, with the
// page, zoom and two-page options applied, painted into PNG (--snapshot,
// without a display) or opened on the display until the person closes it.
#pragma once

// True for "view".
bool KivToolIsViewCommand(const char* Command);
// kivtool view FILE.kiv [--page K] [--zoom Z] [--two-pages] [--snapshot OUT.png]
// Answers the exit status; errors go to standard error and write no file.
int KivToolViewCommand(int argc, char** argv);
