#!/usr/bin/python3
"""Checks the output of prodex-check --json against docs/prodex-check.schema.json.

usage: check_json_lines.py SCHEMA [FILE]   (standard input without FILE)

Each line must be one object the schema accepts; the file objects come
first, then exactly one summary, whose counts are those of the files.
Prints what is wrong and exits 1; exits 0 silently when all is well.
"""
import json
import sys

import jsonschema


def problems(schema, text):
    validator = jsonschema.Draft202012Validator(schema)
    found = []
    lines = text.split("\n")
    if not text.endswith("\n"):
        found.append("the output does not end with a line feed")
    else:
        lines.pop()
    objects = []
    for number, line in enumerate(lines, 1):
        try:
            value = json.loads(line)
        except ValueError as e:
            found.append(f"line {number}: not JSON: {e}")
            continue
        for error in validator.iter_errors(value):
            where = "/".join(str(p) for p in error.absolute_path) or "(the object)"
            found.append(f"line {number}: {where}: {error.message}")
        objects.append(value)
    if found:
        return found
    kinds = [o.get("kind") for o in objects]
    if not kinds or kinds[-1] != "summary" or kinds.count("summary") != 1:
        return ["the summary must be the last line, once"]
    files, summary = objects[:-1], objects[-1]
    counts = {"files": len(files)}
    for v in ("ready", "ready with warnings", "errors", "not validated", "skipped"):
        counts[v.replace(" ", "_")] = sum(1 for f in files if f["verdict"] == v)
    for name, n in counts.items():
        if summary[name] != n:
            found.append(f"summary: {name} is {summary[name]}, the files say {n}")
    return found


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 64
    with open(sys.argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    if len(sys.argv) == 3:
        with open(sys.argv[2], encoding="utf-8") as f:
            text = f.read()
    else:
        text = sys.stdin.read()
    found = problems(schema, text)
    for p in found:
        print(p)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
