// kivtool's output commands: render a page to PNG, print pages to a PDF file
// or to a printer of the registry.
#pragma once

#include <string>

// True for "render", "pdf" and "print".
bool KivToolIsPrintCommand(const std::string& Command);
// Runs one of them (argv[1] is the command); answers the exit status. Errors
// go to standard error; a failed command leaves no file behind.
int KivToolPrintCommand(int argc, char** argv);
