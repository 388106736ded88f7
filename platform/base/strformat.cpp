// printf formatting as the Windows C runtime does it, over typed arguments.
#include <cstdio>
#include <cstring>
#include <string>
#include "platform/base/str.h"

namespace strfmt {
namespace {

// Formats into a small stack buffer first. snprintf returns the full length needed even when it
// cuts the text, so a longer result is formatted once more straight into the string.
void AppendPrintf(std::string& out, const char* spec, auto... v)
{
    char small[128];
    int n = std::snprintf(small, sizeof small, spec, v...);
    // A negative result means the formatting failed; the output stays as it was.
    if (n < 0)
        return;
    // The terminator needs a byte too: 127 characters fit the buffer, 128 take the second pass.
    if (size_t(n) < sizeof small) {
        out.append(small, size_t(n));
        return;
    }
    size_t at = out.size();
    // One byte more than the text, for the terminator snprintf writes; the last resize cuts it off
    // again.
    out.resize(at + size_t(n) + 1);
    std::snprintf(out.data() + at, size_t(n) + 1, spec, v...);
    out.resize(at + size_t(n));
}

// The Windows runtime prints exponents with at least three digits.
void WidenExponent(std::string& out, size_t from)
{
    // The search starts where the number was appended, so an "e+" in earlier text is left alone.
    for (size_t i = from; i + 2 < out.size(); ++i) {
        char c = out[i];
        if ((c == 'e' || c == 'E') && (out[i + 1] == '+' || out[i + 1] == '-')) {
            size_t d = i + 2, e = d;
            while (e < out.size() && out[e] >= '0' && out[e] <= '9')
                ++e;
            // With "%10.2e", 1.5 comes as "  1.50e+00"; the added zero makes it eleven characters,
            // and dropping one leading blank gives " 1.50e+000", ten again. In a left-justified
            // field the blank after the digits goes instead, now at e + 1 because the insert moved
            // it.
            if (e - d == 2) {
                // Keep the field width: eat one leading pad blank if there is one.
                out.insert(d, 1, '0');
                if (from < out.size() && out[from] == ' ')
                    out.erase(from, 1);
                else if (e + 1 < out.size() && out[e + 1] == ' ')
                    out.erase(e + 1, 1);
            }
            return;
        }
    }
}

int64_t AsInt(const Arg& a)
{
    switch (a.kind) {
    case Arg::Int: return a.i;
    // The bits are kept, so the unsigned conversions get the same value back by casting to
    // uint64_t.
    case Arg::UInt: return int64_t(a.u);
    case Arg::Double: return int64_t(a.d);
    case Arg::Ptr: return int64_t(uintptr_t(a.p));
    case Arg::Str: return int64_t(uintptr_t(a.s));
    }
    return 0;
}

}  // namespace

std::string FormatArgs(const char* fmt, const Arg* args, size_t n)
{
    std::string out;
    if (!fmt)
        return out;
    size_t next = 0;
    // Yields null once the arguments run out; the conversions then print 0, or "(null)" for a
    // string.
    auto take = [&]() -> const Arg* { return next < n ? &args[next++] : nullptr; };
    for (const char* p = fmt; *p;) {
        if (*p != '%') {
            const char* q = std::strchr(p, '%');
            size_t len = q ? size_t(q - p) : std::strlen(p);
            out.append(p, len);
            p += len;
            continue;
        }
        const char* start = p++;
        if (*p == '%') {
            out += '%';
            ++p;
            continue;
        }
        // The specification is rebuilt with flags, width and precision but without the length
        // prefix, as each case below passes a type of its own choosing.
        std::string spec = "%";
        // The test of *p comes first because strchr also finds the terminator, which would carry
        // the loop past the end of the format.
        while (*p && std::strchr("-+ #0", *p))
            spec += *p++;
        // A starred width is written out as digits, so AppendPrintf gets one value only. A
        // negative one, -5, becomes "%-5", which left-justifies just as the star would.
        if (*p == '*') {
            const Arg* a = take();
            spec += std::to_string(a ? int(AsInt(*a)) : 0);
            ++p;
        } else {
            while (*p >= '0' && *p <= '9')
                spec += *p++;
        }
        if (*p == '.') {
            spec += *p++;
            if (*p == '*') {
                const Arg* a = take();
                spec += std::to_string(a ? int(AsInt(*a)) : 0);
                ++p;
            } else {
                while (*p >= '0' && *p <= '9')
                    spec += *p++;
            }
        }
        // Length: 'l' and 'I32' are 32 bits, 'I64' and 'll' 64, 'h' 16, 'hh' 8.
        int bits = 32;
        // The longer prefixes are tried before the shorter ones they begin with: I64 before I, ll
        // before l, hh before h.
        if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
            bits = 64;
            p += 3;
        } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
            p += 3;
        } else if (p[0] == 'l' && p[1] == 'l') {
            bits = 64;
            p += 2;
        } else if (p[0] == 'h' && p[1] == 'h') {
            bits = 8;
            p += 2;
        } else if (*p == 'l' || *p == 'L' || *p == 'w') {
            ++p;
        } else if (*p == 'h') {
            bits = 16;
            ++p;
        } else if (*p == 'I') {
            bits = 64;  // pointer-sized
            ++p;
        }
        char conv = *p;
        // The format ends inside a conversion: its text is printed from the percent sign on.
        if (!conv) {
            out.append(start);
            break;
        }
        ++p;
        const Arg* a = nullptr;
        switch (conv) {
        case 'd':
        case 'i': {
            a = take();
            int64_t v = a ? AsInt(*a) : 0;
            // The value is cut to the width asked for, then printed as long long: 65537 under
            // "%hd" prints 1.
            if (bits == 32)
                v = int32_t(v);
            else if (bits == 16)
                v = int16_t(v);
            else if (bits == 8)
                v = int8_t(v);
            AppendPrintf(out, (spec + "lld").c_str(), (long long)v);
            break;
        }
        case 'u':
        case 'o':
        case 'x':
        case 'X': {
            a = take();
            uint64_t v = a ? uint64_t(AsInt(*a)) : 0;
            // Without the cut, -1 under "%x" would print sixteen digits instead of ffffffff.
            if (bits == 32)
                v = uint32_t(v);
            else if (bits == 16)
                v = uint16_t(v);
            else if (bits == 8)
                v = uint8_t(v);
            AppendPrintf(out, (spec + "ll" + conv).c_str(), (unsigned long long)v);
            break;
        }
        case 'c':
        case 'C': {
            a = take();
            AppendPrintf(out, (spec + "c").c_str(), int((unsigned char)(a ? AsInt(*a) : 0)));
            break;
        }
        case 's':
        case 'S': {
            a = take();
            // Only an argument of string kind is read as a pointer to text; any other kind prints
            // "(null)".
            const char* s = (a && a->kind == Arg::Str) ? a->s : nullptr;
            AppendPrintf(out, (spec + "s").c_str(), s ? s : "(null)");
            break;
        }
        case 'e':
        case 'E':
        case 'f':
        case 'g':
        case 'G': {
            a = take();
            double v = !a ? 0.0 : a->kind == Arg::Double ? a->d : double(AsInt(*a));
            size_t at = out.size();
            AppendPrintf(out, (spec + conv).c_str(), v);
            if (conv != 'f')
                WidenExponent(out, at);
            break;
        }
        case 'p': {
            a = take();
            // Flags, width and precision are ignored: always sixteen upper-case digits.
            AppendPrintf(out, "%016llX", (unsigned long long)(a ? AsInt(*a) : 0));
            break;
        }
        case 'n':
            // Writing through an argument is never wanted here.
            take();
            break;
        default:
            // Unknown conversion: printed as it stands.
            out.append(start, size_t(p - start));
            break;
        }
    }
    return out;
}

}  // namespace strfmt
