// The report library's start-up: the output library's first, then the
// report units' own (hooks cleared, the currency switch off) and every class
// a report form names registered for streaming, so that report forms load at
// run time without the design host. Calling it again does nothing.
#pragma once

void VekReportStartup();
