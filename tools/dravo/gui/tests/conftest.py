import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from fixtures import gui, start_gui  # noqa: E402,F401
