"""The cone campaign: random models with quadratic rows, cones, norms and abs
whose status is planted, solved by vordalpy in a child process and judged
against independent references."""
