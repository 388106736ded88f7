// Template ids (document templates, menus, dialog templates): the resource
// tables register each under its id here, and the code asks for it by the
// same name.
#pragma once
#include "platform/base/wintypes.h"

enum : UINT {
    // The core: choosing a user and the password at login, the SafeSurf
    // rating page.
    IDD_CHOOSEUSER = 199,
    IDD_ENTERPASSWORD = 200,
    IDD_SAFESURF = 348,

    // The scene: its properties and a clock's.
    IDD_SCENE_PROPERTIES = 126,
    IDD_CLOCK_PROPERTIES = 431,

    // The network layer: the dial and Connect dialogs, the set-up wizard's
    // pages and the provider dialogs.
    IDD_INTERNET_PROVIDERS = 137,
    IDD_SETUPWIZ_DIALIN = 364,
    IDD_SETUPWIZ_WELCOME = 365,
    IDD_SETUPWIZ_SELECTPORT = 366,
    IDD_SETUPWIZ_TELNUM = 367,
    IDD_SETUPWIZ_ASKPROVIDER = 368,
    IDD_SETUPWIZ_INFOSAVED = 370,
    IDD_SETUPWIZ_NOPROVIDER = 371,
    IDD_BILLING_INFO = 415,
    IDD_DIAL = 448,
    IDD_PROVIDER_INFO = 1587,
    IDD_CONNECT = 1588,
};
