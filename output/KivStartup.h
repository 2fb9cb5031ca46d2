// The output library's start-up: what its units set up once before first
// use, in a fixed order, whoever comes first. Callers that need the real
// printer side (output jobs, print targets, report runs) call it; calling it
// again does nothing.
#pragma once

void KivOutputStartup();
