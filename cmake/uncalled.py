#!/usr/bin/env python3
# No uncalled function: this check fails the build when a function defined in
# the program (every folder but tests/, bench/ and tools/; out of line in a
# .cpp file or inline in a header) is named nowhere but where it is declared
# and defined: no call, no address taken, no message-map entry, in the
# program or its tests. A function only the tests call is called.
#
# It reads the files as text: a name counts as used wherever it stands
# outside a declaration, so two functions of one name are used together.
# An override (declared with "override") of a function the tree does not
# declare virtual is called through a base outside it (Qt's); the names below
# are called by the standard library, not by name in the tree.
#
# Run: python3 cmake/uncalled.py <tree>
import collections
import os
import re
import sys

root = sys.argv[1] if len(sys.argv) > 1 else '.'
program_folders = ['app', 'common', 'core', 'net', 'scene', 'html', 'browser', 'mail', 'news', 'ftp', 'telnet',
                   'platform', 'resources']
user_folders = program_folders + ['tools', 'tests', 'bench']
# An allocator's members, which the standard containers call.
called_elsewhere = {'main', 'allocate', 'deallocate'}

noise = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
ident = re.compile(r'[A-Za-z_]\w*')
not_a_type = r'(?!(?:return|else|case|default|new|delete|throw|co_return|co_await|goto|sizeof|decltype)\b)'
# A declaration or definition: a type, then the (qualified) name and "(".
declaration = re.compile(
    r'^[ \t]*(?:template[ \t]*<[^>\n]*>[ \t]*)?'
    r'(?:(?:virtual|static|inline|friend|explicit|constexpr|extern|afx_msg|const)[ \t]+)*' + not_a_type +
    r'[A-Za-z_]\w*(?:::[A-Za-z_]\w*)*(?:<[^;(){}\n]*>)?(?:[ \t]*[*&]+[ \t]*|[ \t]+)(?:[*&][ \t]*)*'
    r'((?:\w+::)*)(~?[A-Za-z_]\w*)[ \t]*\(', re.M)
override = re.compile(r'\boverride\b')
first_name = re.compile(r'([A-Za-z_]\w*)[ \t]*\(')
after_parameters = re.compile(r'(?:[ \t\n]|const\b|override\b|noexcept\b|final\b)*(\{|:|->)')


def blank(m):
    s = m.group(0)
    return '""' if s[0] in '"\'' else '\n' * s.count('\n')


parameters = re.compile(r'\((?:[^()]|\((?:[^()]|\([^()]*\))*\))*\)')


named = collections.Counter()
declared = collections.Counter()
overrides = set()
virtual = set()
definitions = []
for folder in user_folders:
    for dirpath, _, names in os.walk(os.path.join(root, folder)):
        for n in names:
            if not n.endswith(('.cpp', '.h')):
                continue
            path = os.path.join(dirpath, n)
            rel = os.path.relpath(path, root)
            with open(path, encoding='utf-8', errors='replace') as f:
                text = noise.sub(blank, f.read())
            named.update(ident.findall(text))
            for m in override.finditer(text):
                start = max(text.rfind(';', 0, m.start()), text.rfind('{', 0, m.start()), text.rfind('}', 0, m.start()))
                n = first_name.search(text, start + 1, m.start())
                if n:
                    overrides.add(n.group(1))
            in_program = folder in program_folders
            for m in declaration.finditer(text):
                name = m.group(2)
                declared[name] += 1
                if 'virtual' in m.group(0):
                    virtual.add(name)
                if not in_program or name.startswith(('~', 'operator')):
                    continue
                scope = m.group(1)
                if scope and scope[:-2].split('::')[-1] == name:
                    continue  # a constructor
                p = parameters.match(text, m.end() - 1)
                if p and after_parameters.match(text, p.end()):
                    definitions.append((rel, text, m.start(), scope + name, name))

uncalled = sorted((rel, text.count('\n', 0, at) + 1, qualified) for rel, text, at, qualified, name in definitions
                  if named[name] <= declared[name] and (name not in overrides or name in virtual)
                  and name not in called_elsewhere)
for rel, line, qualified in uncalled:
    print(f'{rel}:{line}: {qualified} is called nowhere (nor named in a message map or taken by address): '
          'remove it, or call it', file=sys.stderr)
if uncalled:
    print(f'Uncalled function check failed: {len(uncalled)} functions', file=sys.stderr)
    sys.exit(1)
