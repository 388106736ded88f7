// The browser layer's registration: what the application core and the
// layers below reach through it, and what a page asks of the browser's parts
// built on its document. Start-up calls it once.
#pragma once

void RegisterBrowserLayer();
