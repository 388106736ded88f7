// Control ids of the dialog templates, by dialog: the resource tables place
// each control under its id here, and the dialogs reach it by the same name.
// Ids are unique within a dialog only.
#pragma once
#include "platform/base/wintypes.h"

// Login: the user list and the password.
enum : UINT {
    IDC_USERLIST = 1000,
    IDC_PASSWORD = 1126,
};

// The SafeSurf page and its button on the user properties.
enum : UINT {
    IDC_SAFESURF_PICTURE = 416,
    IDC_USERPROPS_SAFESURF = 1154,
};

// Clock Properties.
enum : UINT {
    IDC_CLOCK_ZONE = 1158,
    IDC_CLOCK_NAME = 1604,
};

// The dial dialog.
enum : UINT {
    IDC_DIAL_USERNAME = 1127,
    IDC_DIAL_LOCATION = 1157,
    IDC_DIAL_SAVEPASSWORD = 1158,
    IDC_DIAL_STATUS = 1296,
    IDC_DIAL_PASSWORD = 1603,
    IDC_DIAL_PHONENUMBER = 1604,
};

// The Connect dialog.
enum : UINT {
    IDC_CONNECT_PROPERTIES = 3,
    IDC_CONNECT_DIAL = 1331,
    IDC_CONNECT_DISCONNECT = 1332,
    IDC_CONNECT_LIST = 1601,
    IDC_CONNECT_HELP = 57670,
    IDC_CONNECT_CREATE = 57671,
    IDC_CONNECT_DELETE = 57672,
};

// The set-up wizard's pages.
enum : UINT {
    IDC_SETUPWIZ_SETUPUSERS = 1154,
    IDC_SETUPWIZ_PICTURE = 1293,
    IDC_SETUPWIZ_DEVICES = 1395,
    IDC_SETUPWIZ_SELECTPROVIDER = 1396,
    IDC_SETUPWIZ_EXISTING = 1397,
    IDC_SETUPWIZ_AREACODE = 1398,
    IDC_SETUPWIZ_TITLE = 1399,
};

// The provider dialogs: Internet Providers, Internet Provider Information,
// Billing and Service Information. Their Help buttons are ID_HELP.
enum : UINT {
    IDC_PROVIDERS_CREATE = 1154,
    IDC_PROVIDERS_PROPERTIES = 1155,
    IDC_PROVIDERS_BROWSE = 1156,
    IDC_PROVIDERS_REMOVE = 1179,
    IDC_PROVIDERS_LIST = 1325,

    IDC_PROVIDER_INFORMATION = 8,
    IDC_PROVIDER_NAME = 1348,
    IDC_PROVIDER_USERNAME = 1349,
    IDC_PROVIDER_PASSWORD = 1350,
    IDC_PROVIDER_POPSERVER = 1404,
    IDC_PROVIDER_NEWSSERVER = 1405,
    IDC_PROVIDER_CLARINET = 1406,
    IDC_PROVIDER_SMTPSERVER = 1407,

    IDC_BILLING_MONTHLYFEE = 1156,
    IDC_BILLING_FREEHOURS = 1157,
    IDC_BILLING_DAY = 1159,
    IDC_BILLING_CHARGES = 1160,
    IDC_BILLING_COSTPERHOUR = 1198,
    IDC_BILLING_MAIL = 1403,
    IDC_BILLING_HOMEPAGE = 1404,
    IDC_BILLING_PHONE = 1406,
    IDC_SERVICE_HOMEPAGE = 1405,
    IDC_SERVICE_MAIL = 1407,
    IDC_SERVICE_PHONE = 1408,
    IDC_SERVICE_POLICY = 1409,
};
