#!/usr/bin/env python3
"""Manual pages and the bash completion, written at build time from the
programs themselves, so that they list what the programs take.

  cli_docs.py varno-manual VARNO OUT.1.gz        varno(1), from the description
                                                 `varno --describe-command-line` prints
  cli_docs.py varno-completion VARNO OUT         the bash completion of varno, from the same
  cli_docs.py window-manual PROGRAM OUT.1.gz     the manual page of a windowed program, from
                                                 its --help and --version

Manual pages name the other two programs under SEE ALSO.
"""
import gzip
import json
import os
import re
import subprocess
import sys

PROGRAMS = ("varno", "varnoview", "varnoprobe")
DESCRIBE = "--describe-command-line"


def output_of(program, *args):
    result = subprocess.run([program, *args], capture_output=True, check=True)
    return result.stdout.decode("utf-8")


def version_of(program):
    """The version the program itself reports ("varno 1.0.0.1" -> "1.0.0.1")."""
    return output_of(program, "--version").split()[-1]


def write(path, data):
    """Writes `data` (bytes) whole or not at all: a failed run leaves no half file
    that the build would take as done."""
    temporary = path + ".tmp"
    with open(temporary, "wb") as f:
        f.write(data)
    os.replace(temporary, path)


def write_manual(path, text):
    # gzip -9n: no name and no time in the header, so the same page gives the same bytes.
    write(path, gzip.compress(text.encode("utf-8"), compresslevel=9, mtime=0))


# --- roff -----------------------------------------------------------------

def roff(text):
    """Plain text as roff: backslashes escaped, a leading control character defused."""
    text = text.replace("\\", "\\e").replace("`", "\\(ga")
    lines = []
    for line in text.split("\n"):
        if line.startswith((".", "'")):
            line = "\\&" + line
        lines.append(line)
    return "\n".join(lines)


def option_name(name):
    return "\\fB" + roff(name).replace("-", "\\-") + "\\fR"


def usage_line(text):
    """A usage line with option names in bold and placeholders in italics."""
    out = []
    for token in text.split(" "):
        m = re.match(r"^([\[(]*)(.*?)([\])]*)$", token)
        head, word, tail = m.groups()
        if word.startswith("-"):
            name, eq, value = word.partition("=")
            word = option_name(name) + (roff(eq) + "\\fI" + roff(value) + "\\fR" if eq else "")
        elif word and word.upper() == word and any(c.isalpha() for c in word):
            word = "\\fI" + roff(word) + "\\fR"
        else:
            word = roff(word)
        out.append(roff(head) + word + roff(tail))
    return " ".join(out)


def heading(program, version):
    # Left-aligned and unhyphenated: option names and values are typed as shown.
    return (f'.TH {program.upper()} 1 "" "{program} {version}" "User Commands"\n'
            '.\\" Written by the build from the program\'s own command line.\n'
            '.nh\n.ad l\n')


def see_also(program):
    others = [p for p in PROGRAMS if p != program]
    return ".SH SEE ALSO\n" + ",\n".join(f".BR {p} (1)" for p in others) + "\n"


def summary(text):
    """A description as the one line of NAME: its first line, without the closing full stop."""
    return text.strip().split("\n")[0].rstrip(".")


def option_entry(names, value, description):
    shown = ", ".join(option_name(n) for n in names)
    if value:
        shown += " \\fI" + roff(value) + "\\fR"
    return f".TP\n{shown}\n{roff(description)}\n"


# --- varno ----------------------------------------------------------------

def describe(varno):
    return json.loads(output_of(varno, DESCRIBE))


def arguments_section(entry):
    """The positional arguments and the options of a command, the options under their groups."""
    out = ""
    for p in entry["positionals"]:
        out += f".TP\n\\fI{roff(p['name'])}\\fR\n{roff(p['description'])}\n"
    groups = []
    for o in entry["options"]:
        if o["group"] not in groups:
            groups.append(o["group"])
    for group in groups:
        if len(groups) > 1:
            out += f".PP\n\\fB{roff(group)}:\\fR\n"
        for o in entry["options"]:
            if o["group"] == group:
                out += option_entry(o["names"], o["value"], o["description"])
    return out


def varno_manual(d, version):
    name = d["name"]
    page = heading(name, version)
    page += f".SH NAME\n{name} \\- {roff(summary(d['description']))}\n"
    page += ".SH SYNOPSIS\n"
    for c in d["commands"]:
        page += f".PP\n.B {name}\n{usage_line(c['usage'])}\n"
    page += f".PP\n.B {name}\n\\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR\n"
    page += f".SH DESCRIPTION\n{roff(d['description'])}\n"
    if d["footer"]:
        page += f".PP\n{roff(d['footer'])}\n"
    page += ".SH OPTIONS\n" + arguments_section(d)
    page += ".SH COMMANDS\n"
    for c in d["commands"]:
        page += f'.SS "{roff(c["name"])}"\n.B {name}\n{usage_line(c["usage"])}\n'
        page += f".PP\n{roff(c['summary'])}\n"
        page += arguments_section(c)
        if c["footer"]:
            page += f".PP\n{roff(c['footer'])}\n"
    return page + see_also(name)


# The bash completion. A value named MAPPA (a folder; or ending in MAPPA) is a
# folder; a value written as a comma-separated list of lower-case words is a
# list of those words, one written as such words parted by "|" is one of them;
# every other value, and every argument, is a file name.

def value_completion(value, fn):
    if value.endswith("MAPPA"):
        return "_filedir -d"
    if re.fullmatch(r"[a-z0-9_-]+(,[a-z0-9_-]+)+", value):
        return f"{fn}_list '" + " ".join(value.split(",")) + "'"
    if re.fullmatch(r"[a-z0-9_-]+(\|[a-z0-9_-]+)+", value):
        return "COMPREPLY=($(compgen -W '" + " ".join(value.split("|")) + "' -- \"$cur\"))"
    return "_filedir"


def completion_case(names, body, indent):
    return f"{indent}{'|'.join(names)})\n{body}{indent}    ;;\n"


def varno_completion(d):
    name = d["name"]
    fn = "_" + name
    words = lambda options: " ".join(n for o in options for n in o["names"])
    commands = " ".join(c["name"] for c in d["commands"])
    cases = completion_case(['""'], f"            options='{words(d['options'])}'\n", "        ")
    for c in d["commands"]:
        actions = {}  # what completes a value -> the options whose value it is, in their order
        for o in c["options"]:
            if o["value"]:
                actions.setdefault(value_completion(o["value"], fn), []).extend(o["names"])
        values = "".join(f"                {'|'.join(names)}) {action}; return ;;\n"
                         for action, names in actions.items())
        body = ""
        if values:
            body += f"            case $prev in\n{values}            esac\n"
        body += f"            options='{words(c['options'])}'\n"
        cases += completion_case([c["name"]], body, "        ")
    cases += completion_case(["*"], "            return\n", "        ")
    return f"""# bash completion for {name}                                 -*- shell-script -*-
# Written by the build from the program's own command line.

# A comma-separated list of the words $1: completes the item after the last comma.
{fn}_list()
{{
    local done= item=$cur
    if [[ $cur == *,* ]]; then
        done=${{cur%,*}},
        item=${{cur##*,}}
    fi
    COMPREPLY=($(compgen -P "$done" -W "$1" -- "$item"))
    compopt -o nospace
}}

{fn}()
{{
    local cur prev words cword split
    _init_completion -s || return

    # The command is the first word that is not an option (the program's own
    # options take no value).
    local i command=
    for ((i = 1; i < cword; i++)); do
        if [[ ${{words[i]}} != -* ]]; then
            command=${{words[i]}}
            break
        fi
    done

    local options
    case $command in
{cases}    esac

    $split && return
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "{commands}" -- "$cur"))
        return
    fi
    _filedir
}} &&
    complete -F {fn} {name}

# ex: filetype=sh
"""


# --- the windowed programs -------------------------------------------------

OPTION_LINE = re.compile(r"^\s+(-[^\s,]+(?:,\s*-[^\s,]+)*)(?:\s+([A-Z][^\s]*))?\s{2,}(\S.*)$")


def window_manual(program, help_text, version):
    """The page of a program whose --help is a usage line, lines of description
    and option lines ("  --name  what it does")."""
    lines = help_text.rstrip("\n").split("\n")
    usage = lines[0]
    at = usage.find(program)
    usage = usage[at + len(program):].strip() if at >= 0 else ""
    description, options = [], []
    for line in lines[1:]:
        m = OPTION_LINE.match(line)
        if m:
            options.append(([n.strip() for n in m.group(1).split(",")], m.group(2) or "", m.group(3)))
        elif line.strip():
            description.append(line.strip())
    page = heading(program, version)
    page += f".SH NAME\n{program} \\- {roff(summary(description[0] if description else program))}\n"
    page += f".SH SYNOPSIS\n.B {program}\n{usage_line(usage)}\n"
    page += ".SH DESCRIPTION\n" + "\n.PP\n".join(roff(d) for d in description) + "\n"
    if options:
        page += ".SH OPTIONS\n" + "".join(option_entry(*o) for o in options)
    return page + see_also(program)


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    what, program, out = argv[1:]
    if what == "varno-manual":
        write_manual(out, varno_manual(describe(program), version_of(program)))
    elif what == "varno-completion":
        write(out, varno_completion(describe(program)).encode("utf-8"))
    elif what == "window-manual":
        name = os.path.basename(program)
        write_manual(out, window_manual(name, output_of(program, "--help"), version_of(program)))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
