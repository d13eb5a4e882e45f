-- The reference host's database schema, applied to every new database file.
--
-- The schema is the host's: nothing in the library creates a table. Rules for every table:
--   * Text, code and date columns are TEXT, so that a code such as '08' keeps its leading zero
--     (a NUMERIC column would store it as the number 8). Dates are 'yyyy-mm-dd' texts and
--     compare as texts.
--   * Amounts and ratios are REAL; flags, counters and integer identifiers INTEGER.
--   * Each table declares the UNIQUE key that its REPLACE INTO and INSERT OR REPLACE statements
--     assume; the key's columns are NOT NULL, because SQLite never finds two NULLs equal, and a
--     key column holding NULL would let REPLACE add a row instead of replacing one.
--   * A counter that statements increase (SET X=X+1) is NOT NULL DEFAULT 0: NULL+1 stays NULL.

-- Declaration status of one person's declaration of one period and report kind.
-- BBLB 1 prepayment, 2 annual; SBZT 1 not declared, 2 awaiting feedback, 4 declared successfully;
-- SBLX 0 normal, 1 correction; SBCS the number of corrections started.
CREATE TABLE ZEV_SCJY_SBZB (
  KJYWRID INTEGER NOT NULL,
  NSRID   TEXT    NOT NULL,
  SKSSQQ  TEXT    NOT NULL,
  SKSSQZ  TEXT    NOT NULL,
  BBLB    INTEGER NOT NULL,
  SBLX    INTEGER NOT NULL DEFAULT 0,
  SBZT    INTEGER NOT NULL DEFAULT 1,
  SBCS    INTEGER NOT NULL DEFAULT 0,
  UNIQUE (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB)
);
