// For tests: the dial-up stand-in's own settings, set as a test needs them
// instead of read from the user's environment.
#pragma once
#include "platform/system/ras_p.h"

void SetModemOutcome(ModemOutcome outcome);
// Milliseconds between two connection states (VELNARO_MODEM_STEP_MS, else 400).
void SetModemStepDelay(int nMilliseconds);
// Whether the simulated modem is installed, and whether its port has settings.
void SetModemInstalled(bool bInstalled);
void SetModemPortConfigured(bool bConfigured);
// One or two modems (the second, "Second Simulated Modem" of type "isdn", is
// listed after the first).
void SetModemCount(int nModems);
// The function gets the entry name and record to change and returns false for
// Cancel; an empty function restores the editors.
void SetPhonebookEditorScript(PhonebookEditorScript pfnScript);
// Back to a fresh service with no connections (settings re-read).
void ResetRasStandIn();
// The handles of the connections the service holds.
size_t RasStandInConnectionCount();
