// The provider database "appdata.dat": the installation's Internet access
// providers, shared by all users. Each user of it builds a CAppData (which
// reads the file), changes it, saves it and destroys it again.
#pragma once
#include "platform/base/collections.h"
#include "platform/base/object.h"
#include "platform/base/str.h"

class CProviderEntry : public CObject {
    DECLARE_SERIAL(CProviderEntry)
public:
    CProviderEntry();
    CProviderEntry(CString name, CString login_name, CString login_password, CString login_prompt,
                   CString password_prompt, CString login_preamble, float monthly_fee, float free_hours,
                   float cost_per_hour, LONG bill_cycl_day, CString mail_server, CString smtp_server,
                   CString news_server, CString clarinet, CString homepage, CString billing_mail, CString billing_phone,
                   CString service_homepage, CString service_mail, CString service_phone, CString service_policy);

    void Serialize(CArchive& ar) override;

    // The month's charges for the minutes used; stored in month_charges.
    float ComputeCharges(int nMinutes);

    void SetLoginName(const CString& s) { login_name = s; }
    void SetLoginPassword(const CString& s) { login_password = s; }
    void SetLoginPrompt(const CString& s) { login_prompt = s; }
    void SetPasswordPrompt(const CString& s) { password_prompt = s; }
    void SetLoginPreamble(const CString& s) { login_preamble = s; }
    void SetMonthlyFee(float f) { monthly_fee = f; }
    void SetFreeHours(float f) { free_hours = f; }
    void SetCostPerHour(float f) { cost_per_hour = f; }
    void SetBillingDay(LONG n) { bill_cycl_day = n; }
    void SetHomePage(const CString& s) { homepage = s; }
    void SetBillingMail(const CString& s) { billing_mail = s; }
    void SetBillingPhone(const CString& s) { billing_phone = s; }
    void SetServiceHomePage(const CString& s) { service_homepage = s; }
    void SetServiceMail(const CString& s) { service_mail = s; }
    void SetServicePhone(const CString& s) { service_phone = s; }
    void SetServicePolicy(const CString& s) { service_policy = s; }

    CString name;
    CString login_name;
    CString login_password;  // clear in memory; protected in the file
    // The stored form of a password this user's key could not open, written
    // back while no new password is typed.
    CString m_strSealedPassword;
    CString login_prompt;
    CString password_prompt;
    CString login_preamble;
    float monthly_fee = 0;
    float month_charges = 0;
    float free_hours = 0;
    float cost_per_hour = 0;
    LONG bill_cycl_day = 0;
    CString mail_server;
    CString smtp_server;
    CString news_server;
    CString clarinet;
    CString homepage;
    CString billing_mail;
    CString billing_phone;
    CString service_homepage;
    CString service_mail;
    CString service_phone;
    CString service_policy;

    // The password as the file last held it, written again when a new one
    // cannot be protected; and whether that happened at the last store.
    CString m_strStoredPassword;
    bool m_bPasswordKept = false;
};

// Told when a dial-in password could not be protected for the file and the
// one saved before was kept.
extern const char kPasswordNotProtectedText[];

class CAppData : public CObject {
    DECLARE_DYNCREATE(CAppData)
public:
    CAppData();  // reads the file; a missing or damaged one gives what could be read
    ~CAppData() override;
    CAppData(const CAppData&) = delete;
    CAppData& operator=(const CAppData&) = delete;

    BOOL Load();
    BOOL Save();
    void Serialize(CArchive& ar) override;

    // First provider whose name matches, ignoring case and surrounding blanks.
    CProviderEntry* FindProvider(const CString& strName) const;
    int AddProvider(CProviderEntry* pEntry);  // takes ownership
    // Deletes the record when it is in the list; saves in every case.
    BOOL RemoveProvider(CProviderEntry* pEntry);
    CProviderEntry* GetProvider(int nIndex) const;
    int GetCount() const { return m_providers.GetSize(); }

    const CString& GetFilePath() const { return m_strFilePath; }

    CString reserved_1;
    CString reserved_2;
    CString reserved_3;

private:
    void DeleteProviders();

    CString m_strFilePath;
    CObArray m_providers;
};

extern const char kAppDataFileName[];
