#include "net/appdata.h"

#include "net/netbase.h"
#include "core/alerts.h"
#include "platform/base/archive.h"
#include "platform/system/dataprotect.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/safefile.h"
#include "platform/base/damagedfile.h"

#include <algorithm>

IMPLEMENT_SERIAL(CProviderEntry, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_DYNCREATE(CAppData, CObject)

const char kAppDataFileName[] = "appdata.dat";
const char kPasswordNotProtectedText[] =
    "The dial-in password of %s could not be protected for saving, so it was not saved. The password saved before "
    "is kept.";

CProviderEntry::CProviderEntry() = default;

CProviderEntry::CProviderEntry(CString name_, CString login_name_, CString login_password_, CString login_prompt_,
                               CString password_prompt_, CString login_preamble_, float monthly_fee_, float free_hours_,
                               float cost_per_hour_, LONG bill_cycl_day_, CString mail_server_, CString smtp_server_,
                               CString news_server_, CString clarinet_, CString homepage_, CString billing_mail_,
                               CString billing_phone_, CString service_homepage_, CString service_mail_,
                               CString service_phone_, CString service_policy_)
    : name(std::move(name_)),
      login_name(std::move(login_name_)),
      login_password(std::move(login_password_)),
      login_prompt(std::move(login_prompt_)),
      password_prompt(std::move(password_prompt_)),
      login_preamble(std::move(login_preamble_)),
      monthly_fee(monthly_fee_),
      free_hours(free_hours_),
      cost_per_hour(cost_per_hour_),
      bill_cycl_day(bill_cycl_day_),
      mail_server(std::move(mail_server_)),
      smtp_server(std::move(smtp_server_)),
      news_server(std::move(news_server_)),
      clarinet(std::move(clarinet_)),
      homepage(std::move(homepage_)),
      billing_mail(std::move(billing_mail_)),
      billing_phone(std::move(billing_phone_)),
      service_homepage(std::move(service_homepage_)),
      service_mail(std::move(service_mail_)),
      service_phone(std::move(service_phone_)),
      service_policy(std::move(service_policy_))
{}

void CProviderEntry::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The dial-in password never reaches the file in the clear. One the
        // key could not open (missing or damaged) is written back as it was
        // read until a new one is typed. One that cannot be protected keeps
        // the one saved before, and the saver tells the user.
        CString strStored;
        m_bPasswordKept = false;
        if (login_password.IsEmpty() && !m_strSealedPassword.IsEmpty()) {
            strStored = m_strSealedPassword;
        } else {
            const std::string sealed = ProtectSecret(login_password.view());
            m_bPasswordKept = sealed.empty() && !login_password.IsEmpty();
            strStored = m_bPasswordKept ? m_strStoredPassword : CString(sealed.c_str());
        }
        m_strStoredPassword = strStored;
        ar << name << login_name << strStored << login_prompt << password_prompt << login_preamble;
        ar << monthly_fee << month_charges << free_hours << cost_per_hour << bill_cycl_day;
        ar << mail_server << smtp_server << news_server << clarinet << homepage << billing_mail << billing_phone
           << service_homepage << service_mail << service_phone << service_policy;
    } else {
        // Any schema number of this class is read with this layout.
        ar.GetObjectSchema();
        CString strStored;
        ar >> name >> login_name >> strStored >> login_prompt >> password_prompt >> login_preamble;
        ar >> monthly_fee >> month_charges >> free_hours >> cost_per_hour >> bill_cycl_day;
        ar >> mail_server >> smtp_server >> news_server >> clarinet >> homepage >> billing_mail >> billing_phone >>
            service_homepage >> service_mail >> service_phone >> service_policy;
        // An older file holds the password in the clear; it is protected at
        // the next save.
        std::string strClear;
        m_strSealedPassword.Empty();
        if (!UnprotectSecret(strStored.view(), strClear))
            m_strSealedPassword = strStored;
        login_password = CString(std::move(strClear));
        m_strStoredPassword = strStored;
    }
}

float CProviderEntry::ComputeCharges(int nMinutes)
{
    const int nHours = nMinutes / 60;
    // Unused free hours are no credit against the monthly fee.
    const float fExtraHours = std::max(0.0f, float(nHours) - free_hours);
    month_charges = fExtraHours * cost_per_hour + monthly_fee;
    return month_charges;
}

CAppData::CAppData() : m_strFilePath(GetNetBaseDirectory() + kAppDataFileName) { Load(); }

CAppData::~CAppData() { DeleteProviders(); }

void CAppData::DeleteProviders()
{
    for (CObject* p : m_providers)
        delete p;
    m_providers.RemoveAll();
}

BOOL CAppData::Load()
{
    DeleteProviders();
    reserved_1.Empty();
    reserved_2.Empty();
    reserved_3.Empty();
    // On damage the providers read whole stay; the file is kept aside
    // before a save replaces it with them.
    return ReadArchiveFile(m_strFilePath, [this](CArchive& ar) { Serialize(ar); }) == DataFileRead::loaded;
}

BOOL CAppData::Save()
{
    if (!WriteArchiveFile(
            m_strFilePath, [this](CArchive& ar) { Serialize(ar); }, CSafeFile::ownerOnly)) {
        // The file keeps what it held; the user learns that the change is
        // not in it.
        TellNotSaved("Internet providers", m_strFilePath, "the file keeps the providers it held before");
        return FALSE;
    }
    for (CObject* pOb : m_providers) {
        const auto* pEntry = static_cast<const CProviderEntry*>(pOb);
        if (pEntry->m_bPasswordKept) {
            CString strText;
            strText.Format(kPasswordNotProtectedText, pEntry->name);
            VelnaroAlert(strText, MB_OK | MB_ICONEXCLAMATION);
        }
    }
    return TRUE;
}

void CAppData::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD(m_providers.GetSize()));
        for (CObject* p : m_providers)
            ar << p;
        ar << reserved_1 << reserved_2 << reserved_3;
        return;
    }
    // Records are kept one by one as they are read, so a damaged file leaves
    // the complete ones before the damage and no empty slots.
    ReadOwnedList(ar, RUNTIME_CLASS(CProviderEntry), [this](CObject* pOb) { m_providers.Add(pOb); });
    CString str1, str2, str3;
    ar >> str1 >> str2 >> str3;
    reserved_1 = str1;
    reserved_2 = str2;
    reserved_3 = str3;
}

CProviderEntry* CAppData::FindProvider(const CString& strName) const
{
    CString strWanted = strName;
    strWanted.TrimLeft();
    strWanted.TrimRight();
    for (CObject* pOb : m_providers) {
        auto* pEntry = static_cast<CProviderEntry*>(pOb);
        CString strHave = pEntry->name;
        strHave.TrimLeft();
        strHave.TrimRight();
        if (strHave.CompareNoCase(strWanted) == 0)
            return pEntry;
    }
    return nullptr;
}

int CAppData::AddProvider(CProviderEntry* pEntry) { return m_providers.Add(pEntry); }

BOOL CAppData::RemoveProvider(CProviderEntry* pEntry)
{
    for (int i = 0; i < m_providers.GetSize(); ++i) {
        if (m_providers[i] == pEntry) {
            delete pEntry;
            m_providers.RemoveAt(i);
            m_providers.FreeExtra();
            break;
        }
    }
    return Save();
}

CProviderEntry* CAppData::GetProvider(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_providers.GetSize())
        return nullptr;
    return static_cast<CProviderEntry*>(m_providers[nIndex]);
}
