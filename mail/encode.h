// The transfer codecs of attachments file to file: base64 both ways,
// uudecoding and quoted-printable decoding, over the codecs of common/codec.h;
// and the small helpers that prepare outgoing text.
#pragma once
#include <string>
#include "platform/base/object.h"
#include "platform/base/str.h"

class CFile;

class CEncode : public CObject {
    DECLARE_DYNCREATE(CEncode)
public:
    CEncode() = default;
    ~CEncode() override;

    // 'D' decodes the base64 text file inPath into the file outPath; 'E'
    // encodes the file inPath into base64 text in 76-character lines ending
    // in CR LF, returned in strOut (outPath is not used). FALSE when a file
    // cannot be opened or the mode is unknown; an illegal character stops
    // the decoding, keeping what was decoded so far.
    BOOL Base64File(int nMode, CString& strOut, LPCTSTR lpszOutPath, LPCTSTR lpszInPath);
    // TRUE when the end line (a zero-length line) was reached.
    BOOL UudecodeFile(LPCTSTR lpszOutPath, LPCTSTR lpszInPath);
    // TRUE when done (*pnWritten: the bytes written); FALSE when a file cannot
    // be opened. The input is read in blocks of 100000 bytes and decoded as
    // one stream.
    BOOL DecodeQuotedPrintableFile(LPCTSTR lpszOutPath, LPCTSTR lpszInPath, LONG* pnWritten = nullptr);

    static int HexPairValue(int nHigh, int nLow);
    // The whole file as text, read in blocks of 100000 bytes; FALSE when it
    // cannot be opened.
    static BOOL ReadFileText(CString& strOut, LPCTSTR lpszPath);

    // Decodes the open input into the open output (common/codec.h's strict
    // base64): FALSE at an illegal character, which is reported on the error
    // output; what came before it is written.
    BOOL DecodeBase64();
    // The bit-level steps of the codec on the open files.
    DWORD GetBits(int nCount, int& nDelivered);

private:
    void Reset();
    int ReadByte();  // -1 at the end of the input
    void FlushOutput();
    void CloseFiles();

    CFile* m_pIn = nullptr;
    CFile* m_pOut = nullptr;
    std::string m_inBuf;
    size_t m_nInPos = 0;
    std::string m_outBuf;
    DWORD m_dwBits = 0;
    int m_nBits = 0;
    int64_t m_nConsumed = 0;
    bool m_bInputEnded = false;
};

// TRUE when out holds the base64 form (CR LF lines) of the uuencoded block in pszText.
BOOL ConvertUuencodedToBase64(CString& strOut, const char* pszText);
// FALSE when the file may go as text: its first 1000 bytes are all below 128
// and its extension, upper-cased, begins with "TXT" or "BAT". TRUE otherwise,
// also when the file cannot be opened.
BOOL NeedsEncoding(LPCTSTR lpszPath, CString strExtension);
// The text with lines longer than 76 characters broken at their last blank
// within 76 characters (after 76 when there is none); returns the new length.
int WrapLines(CString& strOut, const char* pszText);
