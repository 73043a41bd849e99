"""The example proposals: the form filled in with the content of the
in-memory sample proposal that the tests use, so that every sample agrees.

sample_en.json and sample_ru.json are written by dump_sample.cpp (see
generate.py --sample-from); they are committed so that the generator needs no
build of the program.
"""

import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def sample(lang):
    with open(os.path.join(HERE, f"sample_{('en', 'ru')[lang]}.json"), encoding="utf-8") as f:
        return json.load(f)
