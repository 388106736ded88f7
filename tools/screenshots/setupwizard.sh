#!/usr/bin/env bash
# Shoots every page of the set-up wizard, each with its picture, in a real X
# window (Xvfb), from the network tests: wizard-welcome.png,
# wizard-area-code.png, wizard-select-modem.png, wizard-no-provider.png,
# wizard-ask-provider.png, wizard-info-saved.png and wizard-dial-out.png.
#
#   tools/screenshots/setupwizard.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_out "${1:-}"
shots_from_test test_net 'SetupWizard.Screenshots'
ls -l "$out"
