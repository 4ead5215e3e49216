// Compiles nothing: its target builds a precompiled header for others.
