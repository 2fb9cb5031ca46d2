// The output library's start-up and shut-down: what its units set up once
// before first use, in a fixed order, whoever comes first, and take down again
// in reverse order. Callers that need the library's globals (output jobs,
// print targets, memo and rich-text layout, report runs) call
// KivOutputStartup; calling it again does nothing.
#pragma once

void KivOutputStartup();
// Takes down what start-up made, in reverse order. A program calls it before
// it ends, while the application object and its windows still exist (which is
// why it is not left to the end of the process); afterwards start-up does
// nothing more.
void KivOutputShutdown();
