// Stand-ins for the tool windows of layers a test does not start: a plain
// document and view, and frames that clear their slots when they go, as the
// tools' own frames do. Registering one makes that tool's window exist.
#pragma once
#include "core/velnaroapp.h"

// Registers the stand-in classes for the template (119 browser, 221 mail,
// 175 FTP, 289 Telnet); ForgetToolStandIn takes them back.
void RegisterToolStandIn(UINT nTemplate);
void ForgetToolStandIn(UINT nTemplate);
