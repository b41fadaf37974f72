"""The status grid: models of planted status for every element kind, run
through vordalpy in worker processes and judged in Python."""
