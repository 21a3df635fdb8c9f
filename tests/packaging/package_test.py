"""The Debian package: built by CPack from this build's programs, installed with
dpkg into a scratch root (its own dpkg database; the machine is not touched),
looked at there as a desktop and a shell would, and removed again.

Run as `package_test.py VARNO BUILD SAMPLES VERSION`: BUILD the build folder
(its CPackConfig.cmake), SAMPLES the sample documents."""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cli"))
import clitest  # noqa: E402
from clitest import run  # noqa: E402

BUILD, SAMPLES, VERSION = clitest.ARGS[1:4]
PROGRAMS = ("varno", "varnoview", "varnoprobe")
MIME_TYPE = "application/x-varno+xml"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def call(*args, env=None, cwd=None):
    """Runs a tool; returns its exit code and its stdout and stderr together."""
    p = subprocess.run(args, capture_output=True, env=env, cwd=cwd, timeout=600)
    return p.returncode, (p.stdout + p.stderr).decode("utf-8", "replace")


def checked(*args, env=None):
    code, out = call(*args, env=env)
    if code != 0:
        raise AssertionError(f"{' '.join(args)} ended with {code}:\n{out}")
    return out


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="varno_package_")
        cls.addClassCleanup(shutil.rmtree, cls.tmp)
        arch = checked("dpkg", "--print-architecture").strip()
        # Gzip instead of the release's xz: the test build's programs are large
        # and the archive is read once.
        checked("cpack", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", os.path.join(cls.tmp, "out"),
                "-D", "CPACK_DEBIAN_COMPRESSION_TYPE=gzip")
        cls.deb = os.path.join(cls.tmp, "out", f"varno_{VERSION}_{arch}.deb")
        cls.root = os.path.join(cls.tmp, "root")
        admin = os.path.join(cls.root, "var", "lib", "dpkg")
        for folder in ("info", "updates", "triggers"):
            os.makedirs(os.path.join(admin, folder))
        for name in ("status", "available"):
            open(os.path.join(admin, name), "w").close()
        # The scratch root has no packages: the dependencies are checked on their own.
        cls.dpkg = ["dpkg", f"--root={cls.root}", "--log=/dev/null", "--force-not-root"]
        checked(*cls.dpkg, "--force-depends", "--install", cls.deb)
        cls.share = os.path.join(cls.root, "usr", "share")
        cls.bin = os.path.join(cls.root, "usr", "bin")
        # What the triggers of shared-mime-info and desktop-file-utils do on a machine.
        checked("update-mime-database", os.path.join(cls.share, "mime"))
        checked("update-desktop-database", os.path.join(cls.share, "applications"))
        # A desktop whose data are the scratch root's and the machine's.
        cls.home = os.path.join(cls.tmp, "home")
        os.makedirs(cls.home)
        cls.desktop = {key: value for key, value in os.environ.items()
                       if not key.startswith(("XDG_", "KDE_", "GNOME_", "MATE_", "DESKTOP_SESSION"))}
        cls.desktop.update(HOME=cls.home, XDG_DATA_HOME=os.path.join(cls.home, "share"),
                           XDG_CONFIG_HOME=os.path.join(cls.home, "config"),
                           XDG_DATA_DIRS=f"{cls.share}:/usr/share", XDG_CURRENT_DESKTOP="X-Generic")

    @classmethod
    def tearDownClass(cls):
        # Removing the package leaves no file of it in the root (the caches made
        # above stay, as the triggers would redo them).
        listed = checked(*cls.dpkg, "--listfiles", "varno").split("\n")
        files = [cls.root + path for path in listed if path and os.path.isfile(cls.root + path)]
        checked(*cls.dpkg, "--remove", "varno")
        left = [path for path in files if os.path.lexists(path)]
        if not files or left:
            raise AssertionError(f"files of the package: {len(files)}; left after removal: {left}")

    def test_control_fields(self):
        field = lambda name: checked("dpkg-deb", "--field", self.deb, name).strip()
        self.assertEqual((field("Package"), field("Version")), ("varno", VERSION))
        depends = {d.split()[0] for d in field("Depends").split(", ")}
        # Found by dpkg-shlibdeps from the programs' libraries, and the SVG plugin no program links.
        self.assertLessEqual({"libqt6widgets6", "libqt6charts6", "libgsf-1-114", "libxml2", "libqt6svg6"}, depends)
        code, status = call("dpkg-query", f"--admindir={self.root}/var/lib/dpkg", "--status", "varno")
        self.assertEqual(code, 0)
        self.assertIn("Status: install ok installed", status)

    def test_installed_programs_run(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                self.assertEqual(run("--version", program=os.path.join(self.bin, program)),
                                 (0, f"{program} {VERSION}\n", ""))
        # The schema is found beside the installed program.
        code, out, err = run("validate", os.path.join(SAMPLES, "minta_1011.xml"), program=os.path.join(self.bin, "varno"))
        self.assertEqual((code, err), (0, ""))
        self.assertIn("A dokumentum megfelel a sémának.", out)

    def test_desktop_entries_and_icons(self):
        entries = sorted(glob.glob(os.path.join(self.share, "applications", "*.desktop")))
        self.assertEqual([os.path.basename(e) for e in entries], ["varnoprobe.desktop", "varnoview.desktop"])
        for entry in entries:
            name = os.path.basename(entry)[:-len(".desktop")]
            with self.subTest(entry=name):
                self.assertEqual(call("desktop-file-validate", entry), (0, ""))
                with open(entry, encoding="utf-8") as f:
                    keys = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
                self.assertEqual(keys["Exec"].split()[0], name)
                self.assertTrue(os.access(os.path.join(self.bin, name), os.X_OK))
                icons = os.path.join(self.share, "icons", "hicolor")
                self.assertTrue(os.path.isfile(os.path.join(icons, "scalable", "apps", keys["Icon"] + ".svg")))
                for size in ICON_SIZES:
                    with open(os.path.join(icons, f"{size}x{size}", "apps", keys["Icon"] + ".png"), "rb") as f:
                        head = f.read(24)
                    self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n")
                    self.assertEqual((int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")),
                                     (size, size))

    def test_documents_have_the_varno_type_and_open_in_varnoview(self):
        query = lambda *args: checked("xdg-mime", "query", *args, env=self.desktop).strip()
        for sample in sorted(glob.glob(os.path.join(SAMPLES, "*.xml"))):
            with self.subTest(document=os.path.basename(sample)):
                self.assertEqual(query("filetype", sample), MIME_TYPE)
        # Other XML stays XML: the schema, and a document whose root is another element.
        other = os.path.join(self.tmp, "other.xml")
        with open(other, "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<Adatlap>\n  <Adatok>1</Adatok>\n</Adatlap>\n')
        for path in (other, glob.glob(os.path.join(self.bin, "*.xsd"))[0]):
            with self.subTest(other=os.path.basename(path)):
                self.assertIn(query("filetype", path), ("application/xml", "text/xml"))
        self.assertEqual(query("default", MIME_TYPE), "varnoview.desktop")

    def test_appstream_metadata_validates(self):
        self.assertEqual(len(glob.glob(os.path.join(self.share, "metainfo", "*.metainfo.xml"))), 2)
        code, out = call("appstreamcli", "validate-tree", "--no-net", "--explain", self.root)
        self.assertEqual(code, 0, out)

    def test_manual_pages_and_completion_where_man_and_bash_look(self):
        env = dict(self.desktop, MANPATH=os.path.join(self.share, "man"))
        for program in PROGRAMS:
            with self.subTest(program=program):
                self.assertEqual(checked("man", "--where", program, env=env).strip(),
                                 os.path.join(self.share, "man", "man1", program + ".1.gz"))
        # bash-completion loads the completion of varno from the data folders when it is first asked.
        script = ("source /usr/share/bash-completion/bash_completion\n"
                  "_completion_loader varno\n"
                  "COMP_WORDS=(varno ch); COMP_CWORD=1; COMP_LINE='varno ch'; COMP_POINT=8\n"
                  "$(complete -p varno | sed 's/.*-F \\([^ ]*\\) .*/\\1/') varno ch varno\n"
                  "printf '%s\\n' \"${COMPREPLY[@]}\"\n")
        self.assertEqual(checked("bash", "-c", script, env=self.desktop).split(), ["check"])


if __name__ == "__main__":
    clitest.main()
