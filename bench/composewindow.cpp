// The compose window of a Reply to All to a message with a Subject of 10 MB
// and a To of 1,600 addresses, offscreen: the window opened and painted, a
// key in each of its lines (To, cc, Subject and the body) with the paint
// that follows it, and one paint of the Subject line, what each blink of its
// caret costs; and the reading window opened on that message and painted.
// Next to them the box the one-line edit was before (QLineEdit) given the
// same Subject: the text set, a key, and a paint.
// And the paste (Ctrl+V) into the empty body of 1 MB of ordinary lines
// (range 0) and of one word of 1 MB with no break in it (range 1), with the
// paint that follows; counter "vs_lines" gives the word's paste as a multiple
// of the lines' measured in the same run, "key_ms" a key typed after the
// pasted text with its paint.
//   bench_composewindow [benchmark options]
//
// Target: a key in any line of the window within a fraction of a second;
// the word's paste within a small multiple of the lines' (linear in the
// text: the body breaks the lines of a text holding a word that long at any
// character).
// Figures (release build, shared 8-core machine at load 3-5): the one-line
// edit as QLineEdit, which laid the whole line out for every change and
// measured it for every paint: the Subject set 233 ms, a key 1.9 s, a paint
// (each blink of the caret) 1.4 s. As a box that lays out only the part it
// shows: the window opened and painted in 52 ms; a key with its paint
// 0.33 ms in To, 0.23 ms in cc, 0.32 ms in the Subject, 0.13 ms in the
// body; a paint of the Subject line 0.19 ms. The paste, before: the lines
// 0.13 s, the word 62-90 s (100 KB 0.63 s), quadratic in the word's length;
// after (load 7-9): the lines 93-105 ms, the word 300-390 ms, 4 to 5 times the lines;
// a key typed after the word 135-175 ms, as after a paragraph of ordinary
// words a megabyte long (the changed line is laid out again whole), after
// the lines 1-9 ms.
#include <benchmark/benchmark.h>

#include "bench/leftovers.h"
#include "core/contentfilter.h"
#include "core/maildata.h"
#include "core/velnaroapp.h"
#include "mail/composeview.h"
#include "mail/mailboxes.h"
#include "mail/msgframe.h"
#include "mail/msgheader.h"
#include "mail/msgowner.h"
#include "mail/msgwindows.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/frame.h"
#include "platform/ui/responder.h"
#include "platform/ui/wnd_p.h"
#include "resources/controls.h"
#include "resources/resources.h"
#include "support/openfilteruser.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

namespace {

constexpr size_t kSubjectBytes = 10u * 1000 * 1000;
constexpr int kAddresses = 1600;

// The window that opens the compose window; it takes nothing back here.
class COwner : public CFrameWnd, public IMessageWindowOwner {
public:
    void PostNcDestroy() override {}
};

COwner* g_pOwner = nullptr;
CModalResponder* g_pResponder = nullptr;

// The text of the first question the run was asked, empty when none was.
std::string Asked()
{
    return g_pResponder && !g_pResponder->Asked().empty() ? g_pResponder->Asked().front().text : std::string();
}
CMsgHeader* g_pMessage = nullptr;

const std::string& Subject()
{
    static std::string subject;
    if (subject.empty()) {
        subject.reserve(kSubjectBytes);
        for (int i = 0; subject.size() < kSubjectBytes; ++i)
            subject += "part" + std::to_string(i) + " ";
        subject.resize(kSubjectBytes);
    }
    return subject;
}

CMailBodyFrame* OpenReply()
{
    // What the keys of the last run changed goes without a question.
    if (CMailBodyFrame* pOpen = FindMessageFrame(TRUE, messageKindMail))
        if (auto* pView = dynamic_cast<CMailComposeView*>(pOpen->GetMessageView()))
            pView->m_bChanged = 0;
    if (OpenMessageComposer(g_pOwner, g_pMessage, composeReplyAll, messageKindMail) != 1 || !Asked().empty())
        return nullptr;
    QCoreApplication::processEvents();
    return FindMessageFrame(TRUE, messageKindMail);
}

// What was asked, for the benchmark's error.
std::string AskedText() { return Asked().empty() ? std::string() : ": asked \"" + Asked() + "\""; }

// A key pressed and let go in the widget, and the paint that follows.
void Key(QWidget* w, int nKey, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, nKey, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
    w->repaint();
    QCoreApplication::processEvents();
}

// The window opened for the reply (again: it is emptied and filled anew)
// and painted.
void BM_ComposeReplyOpens(benchmark::State& state)
{
    for (auto _ : state) {
        CMailBodyFrame* pFrame = OpenReply();
        if (!pFrame) {
            state.SkipWithError(("the compose window did not open" + AskedText()).c_str());
            return;
        }
        GetWidget(pFrame)->repaint();
    }
}
BENCHMARK(BM_ComposeReplyOpens)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The same message shown in the reading window (again: it is filled anew)
// and painted; the window paints the first characters of each field.
void BM_ReadingWindowOpens(benchmark::State& state)
{
    for (auto _ : state) {
        if (OpenMessageReader(g_pOwner, g_pMessage, messageKindMail) != 1) {
            state.SkipWithError("the reading window did not open");
            return;
        }
        QCoreApplication::processEvents();
        CMailBodyFrame* pFrame = FindMessageFrame(FALSE, messageKindMail);
        if (!pFrame) {
            state.SkipWithError("the reading window did not open");
            return;
        }
        GetWidget(pFrame)->repaint();
    }
}
BENCHMARK(BM_ReadingWindowOpens)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// range(0): the line, 0 To, 1 cc, 2 Subject, 3 the body. To and Subject,
// longer than typing may make them, lose a character to each Backspace; cc
// and the body take a character and give it back in turn.
void BM_ComposeKey(benchmark::State& state)
{
    static const UINT kLines[] = {IDC_MSG_TO, IDC_MSG_CC, IDC_MSG_SUBJECT, IDC_MSG_BODY};
    static const char* const kNames[] = {"To", "cc", "Subject", "body"};
    CMailBodyFrame* pFrame = OpenReply();
    if (!pFrame) {
        state.SkipWithError(("the compose window did not open" + AskedText()).c_str());
        return;
    }
    CWnd* pLine = pFrame->GetMessageView()->GetDlgItem(int(kLines[state.range(0)]));
    QWidget* w = GetWidget(pLine);
    w->setFocus();
    Key(w, Qt::Key_End);
    const bool bTyped = state.range(0) == 1 || state.range(0) == 3;
    bool bBack = false;
    for (auto _ : state) {
        if (!bTyped || bBack)
            Key(w, Qt::Key_Backspace);
        else
            Key(w, Qt::Key_X, QStringLiteral("x"));
        bBack = !bBack;
    }
    state.counters["chars"] = double(pLine->GetWindowTextLength());
    state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_ComposeKey)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// One paint of the Subject line with its caret, as each blink asks for
// (drawn into a picture: the offscreen window system shows nothing).
void BM_ComposeSubjectPaint(benchmark::State& state)
{
    CMailBodyFrame* pFrame = OpenReply();
    if (!pFrame) {
        state.SkipWithError(("the compose window did not open" + AskedText()).c_str());
        return;
    }
    QWidget* w = GetWidget(pFrame->GetMessageView()->GetDlgItem(IDC_MSG_SUBJECT));
    w->setFocus();
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        w->render(&image);
}
BENCHMARK(BM_ComposeSubjectPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// A megabyte of text for the body: ordinary lines, or one word.
const std::string& PasteText(bool bWord)
{
    static std::string lines, word;
    std::string& text = bWord ? word : lines;
    if (text.empty()) {
        constexpr size_t kBytes = 1000u * 1000;
        if (bWord)
            text.assign(kBytes, 'w');
        for (int i = 0; text.size() < kBytes; ++i)
            text += "Line " + std::to_string(i) + " of a letter, the words of it and a few more.\r\n";
    }
    return text;
}

// Seconds to paste the text into the emptied body with Ctrl+V and paint it.
double PasteSeconds(CWnd* pBody, bool bWord)
{
    QWidget* w = GetWidget(pBody);
    pBody->SetWindowText("");
    SetClipboardText(PasteText(bWord).c_str());
    QCoreApplication::processEvents();
    const auto t0 = std::chrono::steady_clock::now();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(w, &release);
    w->repaint();
    QCoreApplication::processEvents();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// range(0): 0 the lines, 1 the word.
void BM_ComposeBodyPaste(benchmark::State& state)
{
    const bool bWord = state.range(0) == 1;
    CMailBodyFrame* pFrame = OpenReply();
    if (!pFrame) {
        state.SkipWithError(("the compose window did not open" + AskedText()).c_str());
        return;
    }
    CWnd* pBody = pFrame->GetMessageView()->GetDlgItem(IDC_MSG_BODY);
    GetWidget(pBody)->setFocus();
    double dThis = 0, dLines = 0;
    for (auto _ : state) {
        const double d = PasteSeconds(pBody, bWord);
        state.SetIterationTime(d);
        dThis += d;
        state.PauseTiming();
        dLines += bWord ? PasteSeconds(pBody, false) : d;
        state.ResumeTiming();
    }
    if (pBody->GetWindowTextLength() < int(PasteText(bWord).size())) {
        state.SkipWithError("the text did not arrive whole");
        return;
    }
    PasteSeconds(pBody, bWord);
    const auto t0 = std::chrono::steady_clock::now();
    Key(GetWidget(pBody), Qt::Key_X, QStringLiteral("x"));
    state.counters["key_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    state.counters["vs_lines"] = dLines > 0 ? dThis / dLines : 0;
    state.SetLabel(bWord ? "one word" : "lines");
    pBody->SetWindowText("");
}
BENCHMARK(BM_ComposeBodyPaste)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// A paragraph of ordinary words with no line end, of about nBytes.
std::string Paragraph(size_t nBytes)
{
    std::string text;
    text.reserve(nBytes + 16);
    for (int i = 0; text.size() < nBytes; ++i)
        text += "word" + std::to_string(i % 1000) + " ";
    text.resize(nBytes);
    return text;
}

// Milliseconds of one key typed at the end of the body (a character, then
// a Backspace in turn) with its paint, over nKeys keys.
double KeyAtEndMs(CWnd* pBody, int nKeys)
{
    QWidget* w = GetWidget(pBody);
    w->setFocus();
    QKeyEvent ctrlEnd(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(w, &ctrlEnd);
    // The window settles first: the text set shows its scroll bar, which
    // narrows the lines, and they are broken again for it.
    for (int i = 0; i < 4; ++i) {
        w->repaint();
        QCoreApplication::processEvents();
    }
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < nKeys; ++i) {
        if (i % 2)
            Key(w, Qt::Key_Backspace);
        else
            Key(w, Qt::Key_X, QStringLiteral("x"));
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / nKeys;
}

// A key typed at the end of a paragraph of range(0) bytes in the body, with
// its paint; counter "vs_short" is it as a multiple of the same key at the
// end of a paragraph of 100 bytes, measured in the same run.
void BM_ComposeBodyParagraphKey(benchmark::State& state)
{
    const size_t nBytes = size_t(state.range(0));
    CMailBodyFrame* pFrame = OpenReply();
    if (!pFrame) {
        state.SkipWithError(("the compose window did not open" + AskedText()).c_str());
        return;
    }
    CWnd* pBody = pFrame->GetMessageView()->GetDlgItem(IDC_MSG_BODY);
    const std::string shortText = Paragraph(100), longText = Paragraph(nBytes);
    double dLong = 0, dShort = 0;
    for (auto _ : state) {
        pBody->SetWindowText(longText.c_str());
        const double d = KeyAtEndMs(pBody, 4);
        state.SetIterationTime(d / 1000);
        dLong += d;
        state.PauseTiming();
        pBody->SetWindowText(shortText.c_str());
        dShort += KeyAtEndMs(pBody, 4);
        state.ResumeTiming();
    }
    state.counters["vs_short"] = dShort > 0 ? dLong / dShort : 0;
    pBody->SetWindowText("");
}
BENCHMARK(BM_ComposeBodyParagraphKey)
    ->Arg(1000 * 1000)
    ->Arg(10 * 1000 * 1000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);

// The yardstick, QLineEdit with the same Subject: range(0) 0 the text set,
// 1 a key (Backspace) and its paint, 2 a paint.
void BM_QLineEditSubject(benchmark::State& state)
{
    const QString text = QString::fromLatin1(Subject().data(), qsizetype(Subject().size()));
    QLineEdit edit;
    edit.setMaxLength(std::numeric_limits<int>::max());
    edit.resize(400, 24);
    edit.show();
    if (state.range(0) > 0)
        edit.setText(text);
    edit.setFocus();
    QImage image(edit.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0: edit.setText(text); break;
        case 1: Key(&edit, Qt::Key_Backspace); break;
        default: edit.render(&image); break;
        }
    }
    static const char* const kNames[] = {"text set", "key", "paint"};
    state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_QLineEditSubject)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    leftovers::Start();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QTemporaryDir home;
    const std::string strHome = home.path().toStdString();
    ::setenv("VELNARO_HOME", strHome.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (strHome + "/config").c_str(), 1);
    RegisterVelnaroResources();
    RegisterMessageWindows();
    std::filesystem::create_directories(strHome + "/mail");
    Mailboxes().SetDirectories((strHome + "/mail/").c_str(), (strHome + "/").c_str());
    CMailData& mail = g_pApp->GetUserPreferences()->m_mail;
    mail.m_strFullName = "Joe User";
    mail.SetReturnAddress("joe@example.com");

    std::string to;
    for (int i = 0; i < kAddresses; ++i)
        to += (i ? ", member" : "member") + std::to_string(i) + "@lists.example.org";
    CMsgHeader message;
    message.AddField("From", "Ann <ann@example.com>");
    message.AddField("To", to.c_str());
    message.AddField("Subject", Subject().c_str());
    message.AddField("Date", "Tue, 5 Mar 96 14:02:11 GMT");
    message.SetBody("The list.\r\n");
    g_pMessage = &message;
    COwner owner;
    if (!owner.Create(nullptr, "owner"))
        return 1;
    g_pOwner = &owner;
    // A user the filter lets write to anyone: the Reply asks it about every
    // address. The user session, made on first use, links the filter to its
    // own login, where nobody is logged in; the benchmark's user goes in
    // after that, as in the windows' tests.
    g_pApp->GetCurrentUser();
    COpenFilterUser filterUser(COpenFilterUser::Later);
    ContentFilter().DeleteLists();
    filterUser.Register();
    // A question the run did not expect is answered, and ends the run with
    // its text, instead of waiting for a person.
    CModalResponder responder;
    g_pResponder = &responder;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (CMailBodyFrame* pReader = FindMessageFrame(FALSE, messageKindMail))
        pReader->DestroyWindow();
    if (CMailBodyFrame* pFrame = FindMessageFrame(TRUE, messageKindMail)) {
        if (auto* pView = dynamic_cast<CMailComposeView*>(pFrame->GetMessageView()))
            pView->m_bChanged = 0;
        pFrame->DestroyWindow();
    }
    owner.DestroyWindow();
    return 0;
}
