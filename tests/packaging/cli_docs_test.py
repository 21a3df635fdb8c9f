"""The manual pages and the bash completion that the build writes: the command
line they are written from is the one the parser shows, the pages render
without a warning and name every option, and the completion completes what
varno takes.

Run as `cli_docs_test.py VARNO GENERATED [WINDOWED PROGRAM...]`, GENERATED being
the build's packaging folder (man/*.1.gz, varno.bash-completion)."""
import gzip
import json
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cli"))
import clitest  # noqa: E402
from clitest import run  # noqa: E402

GENERATED = clitest.ARGS[1]
WINDOWED = clitest.ARGS[2:]
BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"


def described():
    code, out, err = run("--describe-command-line")
    assert (code, err) == (0, ""), (code, err)
    return json.loads(out)


def help_options(text):
    """The option names of a --help text: the words starting with "-" before the
    description of its option lines ("  -o,--output OUT   ...", "  -o, --output OUT")."""
    names = set()
    for line in text.splitlines():
        m = re.match(r"^\s+(-.*?)(\s{2,}|$)", line)
        if m:
            names.update(n for n in re.split(r"[ ,]+", m.group(1)) if n.startswith("-"))
    return names


def rendered(page):
    """The manual page as a terminal shows it, and groff's warnings."""
    with gzip.open(page, "rb") as f:
        source = f.read()
    p = subprocess.run(["groff", "-k", "-man", "-Tutf8", "-ww", "-rLL=200n"], input=source, capture_output=True)
    text = p.stdout.decode("utf-8")
    # Overstriking (bold, underline) and the typographic hyphens and minus signs.
    text = re.sub(".\b", "", text).replace("\u2212", "-").replace("\u2010", "-")
    return text, p.stderr.decode("utf-8")


class CommandLineDescription(clitest.TempFolderTest):
    def test_every_command_with_the_options_its_help_shows(self):
        d = described()
        code, out, _ = run("--help")
        self.assertEqual(code, 0)
        # The program's help lists the commands as it lists options, without the "-".
        listed = [m.group(1) for m in re.finditer(r"^  ([a-z]\S*)  ", out, re.M)]
        self.assertEqual([c["name"] for c in d["commands"]], listed)
        self.assertEqual({n for o in d["options"] for n in o["names"]}, help_options(out))
        for c in d["commands"]:
            with self.subTest(command=c["name"]):
                code, out, _ = run(c["name"], "--help")
                self.assertEqual(code, 0)
                self.assertEqual({n for o in c["options"] for n in o["names"]}, help_options(out))
                self.assertTrue(c["usage"].startswith(c["name"] + " "), c["usage"])
                for o in c["options"]:
                    # A value's name as --help shows it after the option's names.
                    if o["value"]:
                        self.assertRegex(out, re.escape(o["names"][-1]) + r"[ =]" + re.escape(o["value"]))


class ManualPages(clitest.TempFolderTest):
    def page(self, program):
        return os.path.join(GENERATED, "man", program + ".1.gz")

    def test_varno_page_shows_every_command_and_option(self):
        text, warnings = rendered(self.page("varno"))
        self.assertEqual(warnings, "")
        d = described()
        for c in d["commands"]:
            with self.subTest(command=c["name"]):
                self.assertIn("varno " + c["usage"], text)
                self.assertIn(c["summary"], text)
                for o in c["options"]:
                    self.assertIn(", ".join(o["names"]) + (" " + o["value"] if o["value"] else ""), text)
        self.assertIn("varno " + d["commands"][0]["usage"], text.split("DESCRIPTION")[0])  # the synopsis
        self.assertIn("varno --help | --version", text)

    def test_windowed_program_pages_follow_their_help(self):
        for program in WINDOWED:
            name = os.path.basename(program)
            with self.subTest(program=name):
                text, warnings = rendered(self.page(name))
                self.assertEqual(warnings, "")
                code, out, _ = run("--help", program=program)
                self.assertEqual(code, 0)
                usage = out.splitlines()[0]
                self.assertIn(usage[usage.index(name):], text)
                for option in help_options(out):
                    self.assertRegex(text, r"\n\s+" + re.escape(option) + r"\s")
                _, version, _ = run("--version", program=program)
                self.assertIn(version.strip(), text)  # the footer: "varnoview 1.0.0.1"


def completions(words, cwd):
    """What bash completes for the last of `words` (the command line up to the
    cursor, split as bash splits it), in folder `cwd`."""
    script = f"""
source {BASH_COMPLETION}
source {os.path.join(GENERATED, "varno.bash-completion")}
COMP_WORDS=("$@")
COMP_CWORD=$((${{#COMP_WORDS[@]}} - 1))
COMP_LINE="${{COMP_WORDS[*]}}"
COMP_LINE=${{COMP_LINE// = /=}}
COMP_POINT=${{#COMP_LINE}}
_varno varno "${{COMP_WORDS[COMP_CWORD]}}" "${{COMP_WORDS[COMP_CWORD-1]}}" 2>/dev/null
printf '%s\\n' "${{COMPREPLY[@]}}"
"""
    p = subprocess.run(["bash", "-c", script, "bash", *words], capture_output=True, cwd=cwd)
    return set(p.stdout.decode("utf-8").splitlines()) - {""}


class Completion(clitest.TempFolderTest):
    def test_commands_options_and_values(self):
        for name in ("a.xml", "b.txt"):
            open(self.path(name), "w").close()
        os.mkdir(self.path("sub"))
        d = described()
        commands = {c["name"] for c in d["commands"]}
        checks = {"structure", "tags", "notnull", "format", "maxlength", "pk", "fk", "control"}
        # The words as bash splits the line: "=" stands alone.
        cases = [
            (["varno", ""], commands),
            (["varno", "ch"], {"check"}),
            (["varno", "--v"], {"--version"}),
            (["varno", "--version", "in"], {"info"}),
            (["varno", "check", "--ch"], {"--checks"}),
            (["varno", "check", "--checks", ""], checks),
            (["varno", "check", "--checks", "=", "tags,p"], {"tags,pk"}),
            (["varno", "check", "a.xml", "--checks", "tags,f"], {"tags,fk", "tags,format"}),
            (["varno", "export", "a.xml", "--o"], {"--open", "--output", "--output-dir"}),
            (["varno", "export", "a.xml", "--output-dir", ""], {"sub"}),
            (["varno", "export", "a.xml", "--format", "s"], {"sqlite"}),
            (["varno", "export", "a.xml", "--format", ""], {"xlsx", "xls", "sqlite", "csv"}),
            (["varno", "export", "-o", ""], {"a.xml", "b.txt", "sub"}),
            (["varno", "export", "--output", "=", "a"], {"a.xml"}),
            (["varno", "load", "--dump-tables", ""], {"sub"}),
            (["varno", "info", ""], {"a.xml", "b.txt", "sub"}),
            (["varno", "info", "--json", "--json", "a"], {"a.xml"}),
            (["varno", "nosuch", "--"], set()),
        ]
        for words, expected in cases:
            with self.subTest(line=" ".join(words)):
                self.assertEqual(completions(words, self.tmp), expected)
        # Every option of every command is offered after "-".
        for c in d["commands"]:
            with self.subTest(command=c["name"]):
                self.assertEqual(completions(["varno", c["name"], "-"], self.tmp),
                                 {n for o in c["options"] for n in o["names"]})


if __name__ == "__main__":
    clitest.main()
