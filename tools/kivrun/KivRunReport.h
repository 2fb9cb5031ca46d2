// Running one report for kivrun: no destination question and no status
// window; how far it is goes to standard error while that is a terminal;
// every error the run met, also those the report shows or drops on its way
// (a failed preparation, a generation step that ended the data early),
// fails the run with the report's own message.
#pragma once

class TVekReport;

// Runs Report once to the destination its page setup names.
void KivRunReport(TVekReport* Report);
