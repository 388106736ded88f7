// For tests: the scene's once-per-run choices as a fresh program has them.
#pragma once

// The small-scene switch is chosen again by the next background.
void ResetSmallSceneDecision();
// The monitor subjects are read again from the installation.
void ResetMonitorPictureList();
