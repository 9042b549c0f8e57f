#!/usr/bin/env python3
"""The documents made from CHANGELOG.md, the one history of the releases.

    changelog.py debian VERSION       the Debian changelog, one entry per release up to VERSION
    changelog.py notes VERSION        the release notes of VERSION and the releases before it (CRLF, for Windows)
    changelog.py metainfo VERSION     the <releases> element of the AppStream metainfo

A VERSION that CHANGELOG.md does not hold is refused: a release is written
down before it is packaged.
"""
import datetime
import html
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MAINTAINER = "Undarel maintainers <maintainers@undarel.example>"


def releases(text):
    """[(version, date, intro paragraphs, items)] newest first."""
    out = []
    for m in re.finditer(r"^## (\S+) - (\d{4}-\d{2}-\d{2})\n(.*?)(?=^## |\Z)", text, re.M | re.S):
        version, date, body = m.group(1), m.group(2), m.group(3)
        intro, items = [], []
        for block in re.split(r"\n\s*\n", body.strip()):
            lines = block.split("\n")
            if lines[0].startswith("- "):
                for line in lines:
                    if line.startswith("- "):
                        items.append(line[2:].strip())
                    else:
                        items[-1] += " " + line.strip()
            else:
                intro.append(" ".join(line.strip() for line in lines))
        out.append((version, datetime.date.fromisoformat(date), intro, items))
    return out


def wrap(text, width, first, rest):
    lines, line = [], first
    for word in text.split():
        if len(line) + len(word) + 1 > width and line.strip():
            lines.append(line.rstrip())
            line = rest
        line += word + " "
    lines.append(line.rstrip())
    return lines


def upto(all_releases, version):
    versions = [r[0] for r in all_releases]
    if version not in versions:
        sys.exit("changelog.py: CHANGELOG.md has no release %s" % version)
    return all_releases[versions.index(version):]


def debian(rs):
    out = []
    for version, date, intro, items in rs:
        out.append("undarel (%s) unstable; urgency=medium\n" % version)
        out.append("")
        for paragraph in intro:
            out += wrap(paragraph, 76, "  * ", "    ")
        for item in items:
            out += wrap(item, 76, "  * ", "    ")
        out.append("")
        stamp = datetime.datetime(date.year, date.month, date.day, tzinfo=datetime.timezone.utc)
        out.append(" -- %s  %s\n" % (MAINTAINER, stamp.strftime("%a, %d %b %Y %H:%M:%S +0000")))
    return "\n".join(out).replace("\n\n\n", "\n\n")


def notes(rs):
    out = ["Undarel release notes", "=====================", ""]
    for version, date, intro, items in rs:
        out += ["%s (%s)" % (version, date.isoformat()), ""]
        for paragraph in intro:
            out += wrap(paragraph, 76, "", "") + [""]
        for item in items:
            out += wrap(item, 76, "- ", "  ")
        out.append("")
    return "\r\n".join(out)


def metainfo(rs):
    out = ["  <releases>"]
    for version, date, intro, items in rs:
        out.append('    <release version="%s" date="%s">' % (version, date.isoformat()))
        out.append("      <description>")
        for paragraph in intro:
            out.append("        <p>%s</p>" % html.escape(paragraph, quote=False))
        if items:
            out.append("        <ul>")
            out += ["          <li>%s</li>" % html.escape(item, quote=False) for item in items]
            out.append("        </ul>")
        out.append("      </description>")
        out.append("    </release>")
    out.append("  </releases>")
    return "\n".join(out)



def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("debian", "notes", "metainfo"):
        sys.exit(__doc__)
    with open(os.path.join(ROOT, "CHANGELOG.md"), encoding="utf-8") as f:
        rs = upto(releases(f.read()), sys.argv[2])
    sys.stdout.write({"debian": debian, "notes": notes, "metainfo": metainfo}[sys.argv[1]](rs) + "\n")


if __name__ == "__main__":
    main()
