"""The grid as a Markdown table, and the findings with their rerun commands."""
from .compose import COLUMNS

FAULTS = ("crash", "hang", "false", "offpoint", "error", "sanitizer")
HEADINGS = {"optimal": "optimal", "infeasible": "infeasible", "unbounded": "unbounded (ray)",
            "noray": "unbounded (no ray)", "infeas_ray": "infeasible, ray (INF_OR_UNBD ok)"}


class Grid:
    def __init__(self):
        self.cells = {}
        self.findings = []

    def add(self, task, result):
        cell = self.cells.setdefault((task["row"], task["column"]), {})
        v = result["verdict"]
        cell[v] = cell.get(v, 0) + 1
        if v in FAULTS:
            self.findings.append((task, result))

    def cell_text(self, cell):
        if not cell:
            return ""
        models = sum(n for v, n in cell.items() if v != "skip")
        parts = [f"{models}"]
        for v, tag in (("crash", "C"), ("hang", "H"), ("sanitizer", "S"), ("false", "F"), ("offpoint", "P"),
                       ("error", "E"), ("weak", "w")):
            if cell.get(v):
                parts.append(f"{cell[v]}{tag}")
        return " ".join(parts)

    def table(self, rows):
        lines = ["| element | " + " | ".join(HEADINGS[c] for c in COLUMNS) + " |",
                 "|---|" + "---|" * len(COLUMNS)]
        for r in rows:
            cells = [self.cell_text(self.cells.get((r, c), {})) for c in COLUMNS]
            if any(cells):
                lines.append(f"| {r} | " + " | ".join(cells) + " |")
        lines.append("")
        lines.append("Each cell: models run, then C crashes, H hangs, S sanitizer reports, F false claims, "
                     "P points off the model, E errors raised, w weak answers (not failures).")
        return "\n".join(lines)

    def totals(self):
        out = {}
        for cell in self.cells.values():
            for v, n in cell.items():
                out[v] = out.get(v, 0) + n
        return out
