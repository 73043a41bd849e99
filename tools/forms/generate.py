#!/usr/bin/env python3
"""Writes the blank proposal forms, the two guides and the example proposals.

    python3 tools/forms/generate.py [--pdf DIR] [--only TEXT] [--sample-from BUILD_DIR]

The documents are laid out as Flat ODF and saved as Word 97 .doc by the
office (soffice, headless, with a private profile so a running office of the
user is never touched). Outputs:
    embedded/documents/template_{en,ru}.doc      blank forms
    embedded/documents/preparation_{en,ru}.doc   instructions for proposal preparation
    embedded/documents/formatting_{en,ru}.doc    formatting guide
    examples/proposal_{en,ru}.doc                filled-in example proposals
With --pdf DIR, a PDF of every document is written to DIR as well; with
--png DIR, a picture of page 1 of each form and example (docs/forms/).
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import example  # noqa: E402
import form  # noqa: E402
import guides  # noqa: E402


def documents():
    """(output path relative to the repository, maker of its Document) of everything we write."""
    out = []
    for lang, tag in ((form.EN, "en"), (form.RU, "ru")):
        out.append((f"embedded/documents/template_{tag}.doc", lambda lang=lang: form.build(lang)))
        out.append((f"embedded/documents/preparation_{tag}.doc", lambda lang=lang: guides.preparation(lang)))
        out.append((f"embedded/documents/formatting_{tag}.doc", lambda lang=lang: guides.formatting(lang)))
        out.append((f"examples/proposal_{tag}.doc", lambda lang=lang: form.build(lang, example.sample(lang))))
    return out


# The office puts the default font of its drawing layer into the font table of
# every .doc it writes, although no text uses it. The documents must name only
# the four fonts the checker allows, so that entry is renamed in place (same
# length, the name is read up to its first NUL).
FONT_RENAMES = [("Liberation Serif", "Times New Roman"), ("Liberation Sans", "Arial")]
FOREIGN_FONTS = ("Liberation", "DejaVu", "OpenSymbol", "Noto", "Lohit", "Carlito", "Caladea", "Calibri", "Cambria")


def foreign_font(data):
    """The first font of another maker named in a .doc's font table, or None."""
    for name in FOREIGN_FONTS:
        # Font table entries are UTF-16 and end in NUL; the guides may mention
        # a font in their text, which is no entry.
        entry = re.escape(name.encode("utf-16-le")) + rb"(?:[\x20-\x7e]\x00){0,40}\x00\x00"
        if re.search(entry, data):
            return name
    return None


def allowed_fonts_only(path):
    with open(path, "rb") as f:
        data = f.read()
    for old, new in FONT_RENAMES:
        a = (old + "\0").encode("utf-16-le")
        b = (new + "\0").encode("utf-16-le").ljust(len(a), b"\0")
        data = data.replace(a, b)
    name = foreign_font(data)
    if name:
        sys.exit(f"{path} still names the font {name}")
    with open(path, "wb") as f:
        f.write(data)


def convert(sources, target, outdir, profile):
    """Converts the .fodt files with one office start."""
    cmd = ["soffice", f"-env:UserInstallation=file://{profile}", "--headless", "--invisible", "--norestore",
           "--nolockcheck", "--convert-to", target, "--outdir", outdir] + sources
    env = dict(os.environ, TMPDIR=profile)
    for attempt in range(2):  # the first start with a fresh profile may exit early
        result = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=600)
        if all(os.path.exists(os.path.join(outdir, os.path.splitext(os.path.basename(s))[0] + "." + target.split(":")[0]))
               for s in sources):
            return
    sys.exit(f"the office did not convert the documents:\n{result.stdout}\n{result.stderr}")


def check_against_checker():
    """The headers and statements must be the checker's, byte for byte."""
    with open(os.path.join(ROOT, "catalogues", "sections.cpp"), encoding="utf-8") as f:
        src = f.read()
    titles = re.findall(r'\{u8"(.*?)",\s*u8"(.*?)"\},\s*//\s*(\d+)', src)
    if [(en, ru) for en, ru, _ in titles] != form.TITLES[1:]:
        sys.exit("the section headers of tools/forms/form.py differ from catalogues/sections.cpp")
    flat = re.sub(r'"\s*u8"', "", src).replace("\\r", "\r")
    for lang in (form.EN, form.RU):
        for text in (form.IP_FIRST[lang], form.IP_SECOND[lang] + "\r" + form.IP_THIRD[lang],
                     form.MONITORING[lang]):
            if text not in flat:
                sys.exit(f"a fixed statement of tools/forms/form.py differs from catalogues/sections.cpp: {text[:60]}")


def dump_sample(build_dir):
    """Rewrites sample_{en,ru}.json from the test sample, through dump_sample.cpp
    linked against a build tree's libraries (prodex_fixtures and the layers below it)."""
    lib = os.path.join(os.path.abspath(build_dir), "lib")
    exe = os.path.join(tempfile.mkdtemp(prefix="prodex-dump-"), "dump_sample")
    subprocess.run(["g++", "-std=c++20", "-O1", "-I", ROOT, os.path.join(HERE, "dump_sample.cpp"),
                    *(os.path.join(lib, f"libprodex_{name}.a")
                      for name in ("fixtures", "engine", "checks", "catalogues", "text", "word")), "-o", exe],
                   check=True)
    for tag in ("en", "ru"):
        out = subprocess.run([exe, tag], check=True, capture_output=True).stdout
        with open(os.path.join(HERE, f"sample_{tag}.json"), "wb") as f:
            f.write(out)
    shutil.rmtree(os.path.dirname(exe), ignore_errors=True)


def check_one_line_hints(pdf, hints):
    """A text section's hint holds the section title so that the checker does
    not count it as text; that only works while the hint fits on one line."""
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], check=True, capture_output=True,
                          text=True).stdout
    lines = [" ".join(line.split()) for line in text.splitlines()]
    for h in hints:
        if " ".join(h.split()) not in lines:
            sys.exit(f"{pdf}: this hint does not fit on one line: {h}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--pdf", help="also write PDFs of every document into this folder")
    parser.add_argument("--png", help="also write PNGs of page 1 of the forms and the examples into this folder")
    parser.add_argument("--only", help="write only outputs whose path contains this text")
    parser.add_argument("--sample-from", metavar="BUILD_DIR",
                        help="first refresh sample_{en,ru}.json from the test sample of this build tree")
    args = parser.parse_args()
    check_against_checker()
    if args.sample_from:
        dump_sample(args.sample_from)

    work = tempfile.mkdtemp(prefix="prodex-forms-")
    try:
        profile = os.path.join(work, "profile")
        os.makedirs(profile)
        sources, targets, hints = [], [], {}
        for rel, make in documents():
            if args.only and args.only not in rel:
                continue
            doc = make()
            if doc.one_line_hints:
                hints[os.path.splitext(os.path.basename(rel))[0]] = doc.one_line_hints
            stem = rel.replace("/", "__")[:-4]
            src = os.path.join(work, stem + ".fodt")
            with open(src, "w", encoding="utf-8") as f:
                f.write(doc.xml())
            sources.append(src)
            targets.append((stem, rel))
        out = os.path.join(work, "out")
        os.makedirs(out)
        convert(sources, "doc:MS Word 97", out, profile)
        for stem, rel in targets:
            dest = os.path.join(ROOT, rel)
            os.makedirs(os.path.dirname(dest), exist_ok=True)
            shutil.copyfile(os.path.join(out, stem + ".doc"), dest)
            allowed_fonts_only(dest)
            print(f"{rel}: {os.path.getsize(dest)} bytes")
        pdfs = args.pdf or os.path.join(work, "pdf")
        os.makedirs(pdfs, exist_ok=True)
        docs = [os.path.join(ROOT, rel) for _, rel in targets
                if args.pdf or args.png or os.path.splitext(os.path.basename(rel))[0] in hints]
        convert(docs, "pdf", pdfs, profile)
        for name, lines in hints.items():
            check_one_line_hints(os.path.join(pdfs, name + ".pdf"), lines)
        if args.png:
            # Page 1 of the forms and the examples, to look at.
            os.makedirs(args.png, exist_ok=True)
            for _, rel in targets:
                name = os.path.splitext(os.path.basename(rel))[0]
                if name.startswith(("template", "proposal")):
                    subprocess.run(["pdftoppm", "-png", "-r", "80", "-f", "1", "-l", "1", "-singlefile",
                                    os.path.join(pdfs, name + ".pdf"), os.path.join(args.png, name)], check=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
