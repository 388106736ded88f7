// The remote-access service (dial-up networking) as the program binds it:
// the records and function types of the Windows 95 interface, and our
// stand-in for the service. The stand-in keeps entries in the phone book file
// it is given, offers one simulated modem and dials on timers; the machine's
// own network carries the traffic once "connected". The functions are reached
// only through the modules "RASAPI32.DLL" and "RNAPH32.DLL" (platform/module.h).
#pragma once
#include "platform/system/module.h"
#include "platform/base/wintypes.h"
#include <cstddef>
#include <string>

// Text sizes of the interface (each buffer has one more byte for the NUL).
constexpr int RAS_MaxEntryName = 256;
constexpr int RAS_MaxDeviceType = 16;
constexpr int RAS_MaxDeviceName = 128;
constexpr int RAS_MaxPhoneNumber = 128;
constexpr int RAS_MaxCallbackNumber = 128;
constexpr int RAS_MaxAreaCode = 10;
constexpr int RAS_MaxPadType = 32;
constexpr int RAS_MaxX25Address = 200;
constexpr int RAS_MaxFacilities = 200;
constexpr int RAS_MaxUserData = 200;
constexpr int UNLEN = 256;
constexpr int PWLEN = 256;
constexpr int DNLEN = 15;

// Connection handles are 32-bit values, as in the Windows 95 records.
using HRASCONN = DWORD;
using LPHRASCONN = HRASCONN*;

enum RASCONNSTATE : DWORD {
    RASCS_OpenPort = 0,
    RASCS_PortOpened = 1,
    RASCS_ConnectDevice = 2,
    RASCS_DeviceConnected = 3,
    RASCS_AllDevicesConnected = 4,
    RASCS_Authenticate = 5,
    RASCS_AuthNotify = 6,
    RASCS_AuthRetry = 7,
    RASCS_AuthCallback = 8,
    RASCS_AuthChangePassword = 9,
    RASCS_AuthProject = 10,
    RASCS_AuthLinkSpeed = 11,
    RASCS_AuthAck = 12,
    RASCS_ReAuthenticate = 13,
    RASCS_Authenticated = 14,
    RASCS_PrepareForCallback = 15,
    RASCS_WaitForModemReset = 16,
    RASCS_WaitForCallback = 17,
    RASCS_Projected = 18,
    RASCS_StartAuthentication = 19,
    RASCS_CallbackComplete = 20,
    RASCS_LogonNetwork = 21,
    RASCS_Interactive = 0x1000,
    RASCS_Connected = 0x2000,
    RASCS_Disconnected = 0x2001,
};

struct RASIPADDR {
    BYTE a, b, c, d;
};

struct RASENTRYNAME {
    DWORD dwSize;
    char szEntryName[RAS_MaxEntryName + 1];
};

struct RASCONN {
    DWORD dwSize;
    HRASCONN hrasconn;
    char szEntryName[RAS_MaxEntryName + 1];
    char szDeviceType[RAS_MaxDeviceType + 1];
    char szDeviceName[RAS_MaxDeviceName + 1];
};

struct RASCONNSTATUS {
    DWORD dwSize;
    RASCONNSTATE rasconnstate;
    DWORD dwError;
    char szDeviceType[RAS_MaxDeviceType + 1];
    char szDeviceName[RAS_MaxDeviceName + 1];
};

struct RASDEVINFO {
    DWORD dwSize;
    char szDeviceType[RAS_MaxDeviceType + 1];
    char szDeviceName[RAS_MaxDeviceName + 1];
};

struct RASDIALPARAMS {
    DWORD dwSize;
    char szEntryName[RAS_MaxEntryName + 1];
    char szPhoneNumber[RAS_MaxPhoneNumber + 1];
    char szCallbackNumber[RAS_MaxCallbackNumber + 1];
    char szUserName[UNLEN + 1];
    char szPassword[PWLEN + 1];
    char szDomain[DNLEN + 1];
};

// The phone-book entry record in its Windows 95 form.
struct RASENTRY {
    DWORD dwSize;
    DWORD dwfOptions;
    DWORD dwCountryID;
    DWORD dwCountryCode;
    char szAreaCode[RAS_MaxAreaCode + 1];
    char szLocalPhoneNumber[RAS_MaxPhoneNumber + 1];
    DWORD dwAlternateOffset;
    RASIPADDR ipaddr;
    RASIPADDR ipaddrDns;
    RASIPADDR ipaddrDnsAlt;
    RASIPADDR ipaddrWins;
    RASIPADDR ipaddrWinsAlt;
    DWORD dwFrameSize;
    DWORD dwfNetProtocols;
    DWORD dwFramingProtocol;
    char szScript[MAX_PATH];
    char szAutodialDll[MAX_PATH];
    char szAutodialFunc[MAX_PATH];
    char szDeviceType[RAS_MaxDeviceType + 1];
    char szDeviceName[RAS_MaxDeviceName + 1];
    char szX25PadType[RAS_MaxPadType + 1];
    char szX25Address[RAS_MaxX25Address + 1];
    char szX25Facilities[RAS_MaxFacilities + 1];
    char szX25UserData[RAS_MaxUserData + 1];
    DWORD dwChannels;
    DWORD dwReserved1;
    DWORD dwReserved2;
};

static_assert(sizeof(RASENTRYNAME) == 264);
static_assert(sizeof(RASCONN) == 412);
static_assert(sizeof(RASCONNSTATUS) == 160);
static_assert(sizeof(RASDEVINFO) == 152);
static_assert(sizeof(RASDIALPARAMS) == 1052);
static_assert(sizeof(RASENTRY) == 1768);

// The modem port's settings, as the service hands them out and takes them back.
struct RASPORTINFO {
    DWORD dwSize;
    DWORD dwBaudRate;
    DWORD dwDataBits;
    DWORD dwParity;
    DWORD dwStopBits;
    char szPortName[16];
};

// One dialing location.
struct RASLOCATION {
    DWORD dwSize;
    DWORD dwLocationID;
    char szLocationName[RAS_MaxEntryName + 1];
};

enum : DWORD {
    RASEO_UseCountryAndAreaCodes = 0x00000001,
    RASEO_SpecificIpAddr = 0x00000002,
    RASEO_SpecificNameServers = 0x00000004,
    RASEO_IpHeaderCompression = 0x00000008,
    RASEO_RemoteDefaultGateway = 0x00000010,
    RASEO_DisableLcpExtensions = 0x00000020,
    RASEO_TerminalBeforeDial = 0x00000040,
    RASEO_TerminalAfterDial = 0x00000080,
    RASEO_ModemLights = 0x00000100,
    RASEO_SwCompression = 0x00000200,
    RASEO_NetworkLogon = 0x00002000,
    RASEO_PromoteAlternates = 0x00008000,
};
enum : DWORD { RASNP_NetBEUI = 0x1, RASNP_Ipx = 0x2, RASNP_Ip = 0x4 };
enum : DWORD { RASFP_Ppp = 0x1, RASFP_Slip = 0x2 };
#define RASDT_Modem "modem"

// The service's error codes the program and the stand-in use.
constexpr DWORD PENDING = 600;
constexpr DWORD ERROR_PORT_ALREADY_OPEN = 602;
constexpr DWORD ERROR_BUFFER_TOO_SMALL = 603;
constexpr DWORD ERROR_INVALID_PORT_HANDLE = 601;
constexpr DWORD ERROR_DEVICE_DOES_NOT_EXIST = 608;
constexpr DWORD ERROR_CANNOT_OPEN_PHONEBOOK = 621;
constexpr DWORD ERROR_CANNOT_LOAD_PHONEBOOK = 622;
constexpr DWORD ERROR_CANNOT_FIND_PHONEBOOK_ENTRY = 623;
constexpr DWORD ERROR_CANNOT_WRITE_PHONEBOOK = 624;
constexpr DWORD ERROR_CORRUPT_PHONEBOOK = 625;
constexpr DWORD ERROR_DISCONNECTION = 628;
constexpr DWORD ERROR_USER_DISCONNECTION = 631;
constexpr DWORD ERROR_INVALID_SIZE = 632;
constexpr DWORD ERROR_UNKNOWN = 635;
constexpr DWORD ERROR_FROM_DEVICE = 651;
constexpr DWORD ERROR_PORT_NOT_CONFIGURED = 665;
constexpr DWORD ERROR_LINE_BUSY = 676;
constexpr DWORD ERROR_NO_ANSWER = 678;
constexpr DWORD ERROR_NO_DIALTONE = 680;
constexpr DWORD ERROR_AUTHENTICATION_FAILURE = 691;
constexpr DWORD ERROR_PPP_NO_PROTOCOLS_CONFIGURED = 720;

// The notifier of RasDial (notifier type 0).
constexpr UINT WM_RASDIALEVENT = 0xCCCD;
using RASDIALFUNC = void (*)(UINT unMsg, RASCONNSTATE rasconnstate, DWORD dwError);

// The functions as the program calls them (looked up by name).
using PFN_RasSetEntryDialParams = DWORD (*)(LPCSTR lpszPhonebook, RASDIALPARAMS* lpParams, BOOL fRemovePassword);
using PFN_RasHangUp = DWORD (*)(HRASCONN hrasconn);
using PFN_RasDial = DWORD (*)(void* lpExtensions, LPCSTR lpszPhonebook, RASDIALPARAMS* lpParams, DWORD dwNotifierType,
                              void* lpvNotifier, LPHRASCONN lphRasConn);
using PFN_RasEnumConnections = DWORD (*)(RASCONN* lprasconn, DWORD* lpcb, DWORD* lpcConnections);
using PFN_RasGetConnectStatus = DWORD (*)(HRASCONN hrasconn, RASCONNSTATUS* lpStatus);
using PFN_RasEnumDevices = DWORD (*)(RASDEVINFO* lpDevInfo, DWORD* lpcb, DWORD* lpcDevices);
using PFN_RasGetEntryProperties = DWORD (*)(LPCSTR lpszPhonebook, LPCSTR lpszEntry, RASENTRY* lpEntry,
                                            DWORD* lpdwEntrySize, BYTE* lpbDeviceInfo, DWORD* lpdwDeviceInfoSize);
using PFN_RasSetEntryProperties = DWORD (*)(LPCSTR lpszPhonebook, LPCSTR lpszEntry, RASENTRY* lpEntry,
                                            DWORD dwEntrySize, BYTE* lpbDeviceInfo, DWORD dwDeviceInfoSize);
using PFN_RasValidateEntryName = DWORD (*)(LPCSTR lpszPhonebook, LPCSTR lpszEntry);
using PFN_RasDeleteEntry = DWORD (*)(LPCSTR lpszPhonebook, LPCSTR lpszEntry);
using PFN_RasEnumEntries = DWORD (*)(LPCSTR reserved, LPCSTR lpszPhonebook, RASENTRYNAME* lprasentryname, DWORD* lpcb,
                                     DWORD* lpcEntries);
using PFN_RasGetEntryDialParams = DWORD (*)(LPCSTR lpszPhonebook, RASDIALPARAMS* lpParams, BOOL* lpfPassword);
using PFN_RasEditPhonebookEntry = DWORD (*)(HWND hwnd, LPCSTR lpszPhonebook, LPCSTR lpszEntry);
using PFN_RasCreatePhonebookEntry = DWORD (*)(HWND hwnd, LPCSTR lpszPhonebook);
using PFN_XRasGetDeviceInfo = DWORD (*)(LPCSTR lpszDeviceType, LPCSTR lpszDeviceName, BYTE* lpInfo, DWORD* lpcb);
using PFN_XRasSetDeviceInfo = DWORD (*)(LPCSTR lpszDeviceType, LPCSTR lpszDeviceName);
// 1 when the user confirmed the settings, 2 when cancelled.
using PFN_XRasEditModemEntry = DWORD (*)(HWND hwnd);
using PFN_XRasSetPortInfo = DWORD (*)(const RASPORTINFO* lpInfo);
using PFN_XRasGetModemTypeInfo = DWORD (*)(LPCSTR lpszDeviceName, BYTE* lpInfo, DWORD* lpcb);
using PFN_RasSetPortInfo = DWORD (*)(const RASPORTINFO* lpInfo);
// The current modem port's settings; null when it has none.
using PFN_XRasGetPortInfo = const RASPORTINFO* (*)();
using PFN_XRasSetCurModemInfo = DWORD (*)(LPCSTR lpszDeviceName);
using PFN_RasGetErrorString = DWORD (*)(UINT uErrorValue, LPSTR lpszErrorString, DWORD cBufSize);
using PFN_XRasGetLocation = DWORD (*)(LPSTR lpszLocation, DWORD cb);
// 0 and the number in the buffer, or non-zero when there is no number.
using PFN_XRasReconcileNumberToDial = DWORD (*)(LPCSTR lpszPhonebook, LPCSTR lpszEntry, LPCSTR lpszLocation,
                                                DWORD dwLocationID, LPSTR lpszNumber, DWORD cb);
using PFN_XRasSetCurrentLocation = DWORD (*)(DWORD dwLocationID);
using PFN_XRasEnumLocations = DWORD (*)(RASLOCATION* lpLocations, DWORD* lpcb, DWORD* lpcLocations,
                                        DWORD* lpdwCurrentID);

// The export tables of the two modules.
const ModuleExport* RasApiExports(size_t* pnCount);
const ModuleExport* RnaphExports(size_t* pnCount);
// Loading "RASAPI32.DLL": dial-up networking is installed with TCP/IP, whose
// settings key it makes sure of.
void RasApiAttach();
