#!/usr/bin/env python3
"""Lint: every test of this build has a label saying what it needs.

Usage: labels.py CTEST BUILD_DIR
"""
import json
import subprocess
import sys

ctest, build = sys.argv[1:3]
listing = subprocess.run([ctest, "--show-only=json-v1"], cwd=build, check=True,
                         capture_output=True, text=True).stdout
unlabelled = []
for test in json.loads(listing)["tests"]:
    labels = [p["value"] for p in test.get("properties", []) if p["name"] == "LABELS"]
    if not any(labels):
        unlabelled.append(test["name"])
if unlabelled:
    sys.exit("tests without a label: " + ", ".join(unlabelled))
print("every test has a label")
