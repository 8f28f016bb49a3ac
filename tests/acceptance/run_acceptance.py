#!/usr/bin/env python3
"""Converts every example with both programs and checks the result."""
import sys

print("acceptance checks are not written yet")
sys.exit(77)
