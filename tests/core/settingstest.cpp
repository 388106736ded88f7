/*
 * Supplies the fixture and helpers with which settings tests compare stored bytes against
 * expectations built by hand. SetUp points the environment at a temporary directory and installs a
 * new modal responder; Alerts reads that responder, ClearAlerts replaces it and TearDown drops it.
 * StoreToBytes and LoadFromBytes hand a callback an archive over a scratch file, and the Default
 * functions spell out, field by field, the bytes a record is expected to have. The responder is
 * one object shared by these functions, so Alerts may be called only between SetUp and TearDown.
 */
#include "settingstest.h"

#include "core/settingsources.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace settingstest {

namespace {
std::unique_ptr<CModalResponder> g_responder;
}

// Each recorded question is also checked for its caption, so a test that reads the alerts fails
// when a box carries another title.
std::vector<Alert> Alerts()
{
    std::vector<Alert> alerts;
    for (const ModalQuestion& q : g_responder->Asked()) {
        EXPECT_EQ(q.caption, "Velnaro");
        alerts.push_back({q.text, q.type});
    }
    return alerts;
}

void ClearAlerts()
{
    // The old responder is destroyed before the new one is constructed; assigning the new one
    // directly would let the two overlap.
    g_responder.reset();
    g_responder = std::make_unique<CModalResponder>();
}

void SettingsTest::SetUp()
{
    // A fatal failure here ends SetUp and keeps the test body from running on paths that do not
    // exist.
    ASSERT_TRUE(m_dir.isValid());
    m_base = m_dir.path().toStdString() + "/home/";
    ::mkdir(m_base.c_str(), 0700);
    ::setenv("VELNARO_HOME", m_base.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (m_dir.path().toStdString() + "/config").c_str(), 1);
    ClearAlerts();
    // Null sources at both ends of a test keep what one test sets from reaching the next.
    SetSettingsSources(nullptr, nullptr);
}

void SettingsTest::TearDown()
{
    g_responder.reset();
    SetSettingsSources(nullptr, nullptr);
}

}  // namespace settingstest

#include "platform/base/archive.h"
#include "platform/base/file.h"

namespace settingstest {

std::string StoreToBytes(const std::string& scratchPath, const std::function<void(CArchive&)>& store)
{
    {
        CFile file(scratchPath.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        store(ar);
        // The archive is closed before its file, because what it still buffers has to be written
        // through that file. Both are gone before the bytes are read back.
        ar.Close();
        file.Close();
    }
    return ReadBytes(scratchPath);
}

// The callback gets an archive that stands at the first byte. It need not read to the end, as
// leftover bytes are not checked here.
void LoadFromBytes(const std::string& scratchPath, const std::string& bytes, const std::function<void(CArchive&)>& load)
{
    WriteBytes(scratchPath, bytes);
    CFile file(scratchPath.c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    load(ar);
    ar.Close();
    file.Close();
}

// Appends one font to b: 4 + 4 + 5 + 4 = 17 bytes of numbers, then the face name.
void FontBytes(Bytes& b, int32_t size, int32_t weight, uint32_t colour, const std::string& face)
{
    b.i32(size).i32(weight).u8(0).u8(0).u8(0).u8(0).u8(0).u32(colour).str(face);
}

std::string DefaultGeneralBytes()
{
    Bytes b;
    b.i32(1);
    // With the number before them and the eight zeros after them, these ten make 19 values, 76
    // bytes, ahead of the five empty strings.
    for (int32_t v : {1, 1, 1, 1, 0, 0, 1, -1, 1, 1})
        b.i32(v);
    for (int i = 0; i < 8; ++i)
        b.i32(0);
    for (int i = 0; i < 5; ++i)
        b.str("");
    return b.data();
}

std::string DefaultMailBytes(const std::string& server)
{
    Bytes b;
    // The server is the fourth of five strings; the others are empty.
    b.i32(1).str("").str("").str("").str(server).str("");
    for (int32_t v : {1, 1, 1, 0, 10, 1, 0xFFFFFF})
        b.i32(v);
    FontBytes(b, 12, 0, 0, "Courier");
    b.i32(1).str("");
    return b.data();
}

std::string DefaultBrowserBytes(const std::string& homePage)
{
    Bytes b;
    b.i32(1).str(homePage).i32(1).i32(1).i32(1).i32(45);
    FontBytes(b, 26, 700, 0, "Times New Roman");
    FontBytes(b, 14, 0, 0, "Times New Roman");
    FontBytes(b, 12, 0, 0, "Courier");
    b.i32(2).u32(0xFF0000).u32(0xFF00FF);
    return b.data();
}

std::string DefaultHelperBytes()
{
    struct T {
        const char* type;
        const char* sub;
        std::vector<std::string> ext;
        int32_t action;
        const char* text;
        int32_t handler;
    };
    const T types[] = {
        {"text", "plain", {"txt", "text"}, 0, "Browser", 2},
        {"text", "html", {"html", "mdl", "htm"}, 0, "Browser", 1},
        {"image", "x-xbitmap", {"xbm"}, 0, "Browser", 7},
        {"image", "jpeg", {"jpeg", "jpg", "jpe"}, 0, "Browser", 4},
        {"image", "gif", {"gif"}, 0, "Browser", 3},
        {"image", "x - art", {"art", "arx"}, 0, "Browser", 5},
        {"image", "x - bmp", {"bmp"}, 0, "Browser", 6},
        {"audio", "x-wav", {"wav"}, 0, "Browser", 8},
        {"application", "x-tar", {"tar"}, 1, "Save", 0},
        {"application", "x-troff-man", {"man"}, 1, "Save", 0},
        {"application", "x-sh", {"sh"}, 1, "Save", 0},
        {"application", "x-latex", {"latex"}, 1, "Save", 0},
        {"application", "x-csh", {"csh"}, 1, "Save", 0},
        {"application", "rtf", {"rtf"}, 1, "Save", 0},
        {"application", "postscript", {"ai", "eps", "ps"}, 1, "Save", 0},
        {"application", "octet-stream", {"exe", "bin"}, 1, "Save", 0},
        {"application", "x-stuffit", {"sit"}, 1, "Save", 0},
        {"application", "mac-binhex40", {"hgx"}, 1, "Save", 0},
        {"application", "fractals", {"fif"}, 1, "Save", 0},
        {"application", "x-zip-compressed", {"zip"}, 1, "Save", 0},
        {"application", "x-gzip", {"gz"}, 1, "Save", 0},
        {"application", "x-compress", {"Z"}, 1, "Save", 0},
    };
    Bytes b;
    // The count is written by hand and must equal the number of rows in the table above.
    b.i32(1).u16(22);
    bool first = true;
    for (const T& t : types) {
        // An MFC archive describes a class in full only once: the tag 0xFFFF, the schema, the
        // length of the name (13) and its characters. Later objects of the class carry 0x8000 plus
        // the class's index, here 1, which gives 0x8001.
        if (first)
            b.u16(0xFFFF).u16(1).u16(13).raw("CMimeTypeInfo");
        else
            b.u16(0x8001);
        first = false;
        // The number of extensions precedes them, so the postscript row writes 3 and then ai, eps
        // and ps.
        b.str(t.type).str(t.sub).u16(uint16_t(t.ext.size()));
        for (const std::string& e : t.ext)
            b.str(e);
        b.i32(t.action).str(t.text).i32(t.handler).i32(0);
    }
    return b.data();
}

std::string DefaultNewsBytes()
{
    Bytes b;
    b.i32(2);
    FontBytes(b, 12, 0, 255, "Arial");
    FontBytes(b, 12, 0, 0, "Arial");
    b.u16(0).i32(1).i32(0).i32(1);
    return b.data();
}

}  // namespace settingstest
