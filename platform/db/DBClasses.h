// Makes the data-access classes known to the class registry, so that form
// files can name them; harmless when repeated.
#pragma once

void RegisterDBClasses();
