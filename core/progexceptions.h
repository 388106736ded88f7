// The program's own exceptions beside the class library's. Only
// CRangeException is thrown: by the FTP site list, the Telnet host list and
// the FTP drive list when an index lies outside the list; the dialogs that
// manage those lists catch it and show their own text. Thrown by value and
// caught by reference, as the platform's exceptions are.
#pragma once
#include "platform/base/exceptions.h"

class CAccessException : public CException {
public:
    CAccessException() = default;
    explicit CAccessException(const CString& strMessage) : m_strMessage(strMessage) {}
    CString GetErrorText() const override { return m_strMessage; }

    CString m_strMessage;
};

class CRangeException : public CAccessException {
public:
    explicit CRangeException(const CString& strMessage) : CAccessException(strMessage) {}
};

class CLexicalException : public CAccessException {};
class CPointerException : public CAccessException {};
class CCtorException : public CException {};
