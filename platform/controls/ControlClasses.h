// Registers the control classes so that form files can name them.
#pragma once

// Runs once; later calls do nothing.
void RegisterControlClasses();
