// Form submission: each control's name and value pairs, URL-encoded and
// joined, go with the form's method to its action resolved against the
// current address. Fields may be spell-checked before they are read, and
// reserved fields prefilled with the user's name and mail address.
#include <algorithm>
#include <cstdio>
#include <numeric>

#include "core/appservices.h"
#include "common/codec.h"
#include "core/settingsources.h"
#include "core/standardurls.h"
#include "core/userinfo.h"
#include "core/userprefs.h"
#include "core/velnaroapp.h"
#include "html/elements.h"
#include "platform/base/codepage.h"
#include "platform/base/file.h"
#include "platform/base/profile.h"
#include "platform/ui/dialog.h"
#include "platform/ui/wndextra.h"

namespace {

// The field that stands for an ISINDEX tag is sent without its name.
constexpr char kIsindexField[] = "formISINDEX";

// The scramble's keys, as the installation ships them: each entry is ten
// hexadecimal digits masked with kKeyMask, so the keys do not show as text
// in the program. An installation may give its own in "velnaro.ini",
// section "forms", "key0" .. "key9" (ten hexadecimal digits each).
const char* const kShippedKeys[10] = {
    "1E4F2A7C03", "6B0D9E5F21", "3C72E81A94", "D5061F7B3E", "8A2C4D60F9",
    "47B3E9122D", "F0581C6A85", "29DE03B47C", "B61A7F2E50", "5CE9840DA3",
};
constexpr BYTE kKeyMask[5] = {0x5A, 0xC3, 0x17, 0x8E, 0x6D};
constexpr DWORD kCipherSeed = 0x2F6B1D37;

BOOL ParseKey(const char* psz, BYTE key[5])
{
    for (int i = 0; i < 5; ++i) {
        const int hi = HexDigitValue((unsigned char)psz[2 * i]);
        const int lo = hi < 0 ? -1 : HexDigitValue((unsigned char)psz[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return FALSE;
        key[i] = BYTE(hi * 16 + lo);
    }
    return psz[10] == 0;
}

void BuildKey(int n, BYTE key[5])
{
    char szKey[64] = {};
    const CString strIni = GetDataBaseDirectory() + "velnaro.ini";
    char szName[8];
    std::snprintf(szName, sizeof szName, "key%d", n);
    GetPrivateProfileString("forms", szName, "", szKey, sizeof szKey, strIni);
    if (szKey[0] && ParseKey(szKey, key))
        return;
    ParseKey(kShippedKeys[n], key);
    for (int i = 0; i < 5; ++i)
        key[i] ^= kKeyMask[i];
}

}  // namespace

void AppendUrlEncoded(CString& strData, const CString& strText, bool bUtf8)
{
    static const char kHex[] = "0123456789ABCDEF";
    const std::string text = bUtf8 ? ToUtf8(strText.view()) : strText.str();
    // Encoded on its own and appended, so a long form is never copied whole
    // for each field.
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // A "+" is sent encoded: the server reads a bare one as a blank.
        const bool bKept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '!' ||
                           c == '$' || c == '\'' || c == '*' || c == ',' || c == '-' || c == '.' || c == '<' ||
                           c == '>' || c == '_';
        if (c == ' ') {
            out += '+';
        } else if (bKept) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    strData += out.c_str();
}

void AppendFormField(CString& strData, const CString* pName, const CString& strValue, bool bUtf8)
{
    if (!strData.IsEmpty())
        strData += "&";
    if (pName) {
        AppendUrlEncoded(strData, *pName, bUtf8);
        strData += "=";
    }
    AppendUrlEncoded(strData, strValue, bUtf8);
}

namespace {
void AppendNamedField(const Element_INPUT& control, CString& strData, const CString& strValue)
{
    const CString& strName = control.GetName();
    AppendFormField(strData, strName == kIsindexField ? nullptr : &strName, strValue,
                    control.m_pForm && control.m_pForm->m_bUtf8);
}
}  // namespace

CString EncipherToHex(const CString& strText, const BYTE key[5])
{
    // A permutation of the byte values shuffled from the seed and the key,
    // then each byte substituted at an offset that moves with its place.
    BYTE perm[256];
    std::iota(perm, perm + 256, 0);
    DWORD state = kCipherSeed;
    for (int i = 0; i < 5; ++i)
        state = state * 31 + key[i];
    for (int i = 255; i > 0; --i) {
        state = state * 1103515245u + 12345u;
        const int j = int((state >> 8) % DWORD(i + 1));
        std::swap(perm[i], perm[j]);
    }
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(size_t(strText.GetLength()) * 2);
    for (int i = 0; i < strText.GetLength(); ++i) {
        const BYTE c = static_cast<BYTE>(strText.c_str()[i]);
        const BYTE e = perm[BYTE(c + key[i % 5] + i * 7)];
        out += kHex[e >> 4];
        out += kHex[e & 15];
    }
    return CString(out);
}

BOOL IsOwnServiceHost(const URL& address)
{
    if (address.m_nScheme != SCHEME_HTTP || address.m_host.IsEmpty())
        return FALSE;
    const CStandardUrls* pUrls = GetSettingsStandardUrls();
    const int nCount = pUrls ? pUrls->GetCount() : CStandardUrls::kBuiltInCount;
    for (int i = 0; i < nCount; ++i) {
        const CString strEntry = pUrls ? pUrls->GetStandardUrl(i) : CString(CStandardUrls::GetBuiltInUrl(i));
        if (strEntry.IsEmpty())
            continue;
        const URL standard(strEntry, GetEmptyURL());
        if (standard.m_nScheme == SCHEME_HTTP && standard.m_nPort == address.m_nPort &&
            CString(standard.m_host.GetText()).CompareNoCase(address.m_host.GetText()) == 0)
            return TRUE;
    }
    return FALSE;
}

BOOL PrefillFormField(const CString& strName, CString& strValue)
{
    if (strName.CompareNoCase("vn_username") == 0) {
        strValue = UserServices().GetCurrentUserName();
        if (strValue.IsEmpty() && g_pApp && g_pApp->GetCurrentUser())
            strValue = g_pApp->GetCurrentUser()->GetName();
        return TRUE;
    }
    if (strName.CompareNoCase("vn_email") == 0) {
        strValue.Empty();
        if (g_pApp)
            g_pApp->GetUserPreferences()->m_mail.GetReturnAddress(strValue);
        return TRUE;
    }
    return FALSE;
}

void Element_INPUT::AppendField(CString& strData)
{
    if (!m_bHasName)
        return;
    const BOOL bWindow = m_pWindow && m_pWindow->GetSafeHwnd();
    BOOL bHasValue = FALSE;
    CString strValue;
    switch (m_nKind) {
    case KIND_CHECKBOX:
    case KIND_RADIO:
        bHasValue = m_bHasValue && bWindow && static_cast<CButton*>(m_pWindow)->GetCheck() == BST_CHECKED;
        strValue = m_strValue;
        break;
    case KIND_HIDDEN:
        bHasValue = m_bHasValue;
        strValue = m_strValue;
        break;
    case KIND_SUBMIT:
        bHasValue = m_bHasValue && m_bClicked;
        strValue = m_strValue;
        break;
    case KIND_IMAGE:
        if (m_bClicked) {
            CString strX, strY;
            strX.Format("%d", int(m_nClickX));
            strY.Format("%d", int(m_nClickY));
            const CString strNameX = GetName() + ".x", strNameY = GetName() + ".y";
            const bool bUtf8 = m_pForm && m_pForm->m_bUtf8;
            AppendFormField(strData, &strNameX, strX, bUtf8);
            AppendFormField(strData, &strNameY, strY, bUtf8);
        }
        break;
    case KIND_TEXT:
    case KIND_PASSWORD:
    case KIND_TEXTAREA:
        if (!bWindow)
            break;
        if (m_bSpellCheck && g_pApp && g_pApp->GetUserPreferences()->m_general.m_bSpellCheckSearch) {
            CString strText = GetWindowText();
            MailServices().SpellCheckText(strText, m_pWindow, FALSE);
            m_pWindow->SetWindowText(strText);
        }
        strValue = GetWindowText();
        bHasValue = TRUE;
        break;
    default: break;
    }
    if (bHasValue) {
        // The scramble is kept for the installation's own pages; anywhere
        // else the value goes as it is.
        if (m_nEncipher >= 0 && m_nEncipher <= 9 && m_pForm && m_pForm->m_bOwnHost) {
            BYTE key[5];
            BuildKey(int(m_nEncipher), key);
            strValue = EncipherToHex(strValue, key);
        }
        AppendNamedField(*this, strData, strValue);
    }
    m_bClicked = FALSE;
}

void Element_SELECT::AppendField(CString& strData)
{
    if (!m_bHasName || !m_pWindow || !m_pWindow->GetSafeHwnd()) {
        m_bClicked = FALSE;
        return;
    }
    auto valueOf = [](DWORD_PTR data) {
        const auto* pOption = reinterpret_cast<const Element_OPTION*>(data);
        return pOption ? pOption->m_strValue : CString();
    };
    if (m_bDropDown) {
        auto* pCombo = static_cast<CComboBox*>(m_pWindow);
        const int n = pCombo->GetCurSel();
        if (n >= 0)
            AppendNamedField(*this, strData, valueOf(pCombo->GetItemData(n)));
    } else {
        auto* pList = static_cast<CListBox*>(m_pWindow);
        std::vector<int> selected;
        if (m_bMultiple) {
            const int nCount = ListBox_GetSelCount(pList->GetSafeHwnd());
            if (nCount > 0) {
                selected.resize(size_t(nCount));
                selected.resize(size_t(ListBox_GetSelItems(pList->GetSafeHwnd(), nCount, selected.data())));
            }
        } else if (pList->GetCurSel() >= 0) {
            selected.push_back(pList->GetCurSel());
        }
        // From the last selected row to the first.
        for (auto it = selected.rbegin(); it != selected.rend(); ++it)
            AppendNamedField(*this, strData, valueOf(pList->GetItemData(*it)));
    }
    m_bClicked = FALSE;
}

CString Element_FORM::BuildFormData()
{
    CString strData;
    for (Element_INPUT* p : m_controls)
        p->AppendField(strData);
    return strData;
}

void Element_FORM::Submit()
{
    const CString strData = BuildFormData();
    // A GET puts the fields into the address: with a password among them
    // the address stays out of the history.
    const BOOL bPost = m_bHasMethod && m_strMethod.CompareNoCase("POST") == 0;
    const BOOL bHistory = bPost || !HasPasswordField();
    PageLinks().SubmitForm(m_bHasAction ? &m_strAction : nullptr, m_bHasMethod ? &m_strMethod : nullptr, strData,
                           bHistory);
}
