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
-- SBLX 0 normal, 1 correction; SBCS the number of corrections started; SBXH the serial number
-- of the filed declaration (NULL or empty before filing).
CREATE TABLE ZEV_SCJY_SBZB (
  KJYWRID INTEGER NOT NULL,
  NSRID   TEXT    NOT NULL,
  SKSSQQ  TEXT    NOT NULL,
  SKSSQZ  TEXT    NOT NULL,
  BBLB    INTEGER NOT NULL,
  SBLX    INTEGER NOT NULL DEFAULT 0,
  SBZT    INTEGER NOT NULL DEFAULT 1,
  SBCS    INTEGER NOT NULL DEFAULT 0,
  SBXH    TEXT,
  UNIQUE (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB)
);

-- Reduction rows of an investor in one declaration. The library deletes a person's rows and
-- inserts them anew, so several rows of one person, period and report kind are normal: no
-- unique key.
CREATE TABLE ZEV_SCJY_JMSXB (
  KJYWRID INTEGER NOT NULL,
  NSRID   TEXT    NOT NULL,
  SKSSQQ  TEXT    NOT NULL,
  SKSSQZ  TEXT    NOT NULL,
  BBLB    INTEGER NOT NULL,
  JMSXDM  TEXT,
  JMXZDM  TEXT,
  JMSE    REAL
);

-- The tax-treaty benefit of an investor: at most one row per person, period and report kind,
-- written with INSERT OR REPLACE on that key.
CREATE TABLE ZEV_SCJY_SSXDSXB (
  KJYWRID    INTEGER NOT NULL,
  NSRID      TEXT    NOT NULL,
  SKSSQQ     TEXT    NOT NULL,
  SKSSQZ     TEXT    NOT NULL,
  BBLB       INTEGER NOT NULL,
  XDNR       TEXT,
  SSXDMCJTK  TEXT,
  SSXDDM     TEXT,
  SSXDTK     TEXT,
  SSXDJMSXDM TEXT,
  SSXDJMXZDM TEXT,
  SRE        REAL,
  JMSE       REAL,
  LXDZ_SHENG TEXT,
  LXDZ_SHI   TEXT,
  LXDZ_QX    TEXT,
  LXDZ_JD    TEXT,
  LXDZ_XXDZ  TEXT,
  YZBM       TEXT,
  JMG_MC     TEXT,
  JMG_NSRSBH TEXT,
  JMG_LXDH   TEXT,
  JMG_YZBM   TEXT,
  JMG_LXDZ   TEXT,
  DZYX       TEXT,
  SFQDZM     TEXT,
  ZCBH       TEXT,
  SM         TEXT,
  JMG_DQ     TEXT,
  ZWMC       TEXT,
  LXDH       TEXT,
  UNIQUE (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB)
);

-- Income attachments of a declaration's enterprise part. The rows of one agent, period and
-- report kind are always replaced as a whole (deleted, then inserted anew), so several rows of
-- one key are normal: no unique key.
-- Income from goods exported through an agent, one customs export declaration per row.
CREATE TABLE ZEV_SCJY_DLCKQYSWTQKFB (
  KJYWRID   INTEGER NOT NULL,
  WYID      TEXT,
  SKSSQQ    TEXT    NOT NULL,
  SKSSQZ    TEXT    NOT NULL,
  BBLB      INTEGER NOT NULL,
  CKFLX     TEXT,
  HGCKBGDH  TEXT,
  CKFNSRSBH TEXT,
  CKFMC     TEXT,
  CKFDAH    TEXT,
  CKJE      REAL,
  ZZLX      TEXT,
  GJ        TEXT
);

-- Income from disposals of equity investments, one disposal per row; the two ratios are per
-- cent, CZSL a number of shares.
CREATE TABLE ZEV_SCJY_QYXTZCZSYFB (
  KJYWRID    INTEGER NOT NULL,
  WYID       TEXT,
  SKSSQQ     TEXT    NOT NULL,
  SKSSQZ     TEXT    NOT NULL,
  BBLB       INTEGER NOT NULL,
  BDQYNSRSBH TEXT,
  BDQYNSRMC  TEXT,
  BDQYDJXH   TEXT,
  BDQYLX     TEXT,
  CZRQ       TEXT,
  CZQDTZBL   REAL,
  CZHDTZBL   REAL,
  CZSL       INTEGER,
  CZDJ       REAL,
  CZSR       REAL,
  CZZCYZ     REAL,
  XGSF       REAL,
  CZSY       REAL
);

-- Items of tax-exempt income.
CREATE TABLE ZEV_SCJY_SRMSSXB (
  KJYWRID INTEGER NOT NULL,
  SKSSQQ  TEXT    NOT NULL,
  SKSSQZ  TEXT    NOT NULL,
  BBLB    INTEGER NOT NULL,
  MSSXDM  TEXT,
  MSXZDM  TEXT,
  JMSE    REAL
);

-- Insurance rows of an investor: commercial health insurance (one row per policy) and
-- tax-deferred pension insurance (one row per account). A person's rows of a period and report
-- kind are deleted and inserted anew: no unique key.
CREATE TABLE ZEV_SCJY_SYJKBXMXB (
  KJYWRID  INTEGER NOT NULL,
  NSRID    TEXT    NOT NULL,
  SKSSQQ   TEXT    NOT NULL,
  SKSSQZ   TEXT    NOT NULL,
  BBLB     INTEGER NOT NULL,
  SYSBM    TEXT,
  BDSXRQ   TEXT,
  NDBF     REAL,
  YDBF     REAL,
  JZBQKCJE REAL
);

-- SBKCYF_Q and SBKCYF_Z are "yyyymm" texts, BSJYM a code of four digits that may begin with 0.
CREATE TABLE ZEV_SCJY_SYYLBXMXB (
  KJYWRID  INTEGER NOT NULL,
  NSRID    TEXT    NOT NULL,
  SKSSQQ   TEXT    NOT NULL,
  SKSSQZ   TEXT    NOT NULL,
  BBLB     INTEGER NOT NULL,
  SYYLZHBH TEXT,
  BSJYM    TEXT,
  SBKCYF_Q TEXT,
  SBKCYF_Z TEXT,
  NDBF     REAL,
  YDBF     REAL,
  BQKCJE   REAL
);

-- The enterprise part of a prepayment declaration: one row per agent and period, written whole
-- by REPLACE INTO on that key. YSSDL is a fraction.
CREATE TABLE ZEV_SCJY_YJSB_QYXX (
  KJYWRID   INTEGER NOT NULL,
  SKSSQQ    TEXT    NOT NULL,
  SKSSQZ    TEXT    NOT NULL,
  QYLX      INTEGER,
  NSQXDM    TEXT,
  JSBS      INTEGER,
  SBFS      INTEGER,
  SRZE      REAL,
  CBFYZE    REAL,
  LRZE      REAL,
  YQNDKS    REAL,
  YSSDL     REAL,
  YYNSSDE   REAL,
  BTZDWJYSD REAL,
  CSBZ      TEXT,
  ZYCKSR    REAL,
  WTCKSR    REAL,
  CKDLFSR   REAL,
  QYXTZCZSY REAL,
  MSSR      REAL,
  DDJSSR    REAL,
  UNIQUE (KJYWRID, SKSSQQ, SKSSQZ)
);

-- The investors of a prepayment declaration: one row per agent, person and period (deleted and
-- inserted anew on saving). FPBL is the share in per cent, SL a fraction.
CREATE TABLE ZEV_SCJY_YJSB_TZZXX (
  KJYWRID     INTEGER NOT NULL,
  NSRID       TEXT    NOT NULL,
  SKSSQQ      TEXT    NOT NULL,
  SKSSQZ      TEXT    NOT NULL,
  SNYYNSSDE   REAL,
  FPBL        REAL,
  YNSSDE      REAL,
  YNSE        REAL,
  SL          REAL,
  SSKCS       REAL,
  JMSE        REAL,
  YYJSE       REAL,
  SJYJ        REAL,
  SJYuJ       REAL,
  TZZJCFY     REAL,
  SYJKBX      REAL,
  SYYLBX      REAL,
  JBYLAOBXF   REAL,
  JBYLBXF     REAL,
  SYBXF       REAL,
  ZFGJJ       REAL,
  QTKC        REAL,
  YBTSE       REAL,
  ZYKCDGRJZZC REAL,
  HXZGYJSE    REAL,
  XZFJJCFY    REAL,
  UNIQUE (KJYWRID, NSRID, SKSSQQ, SKSSQZ)
);

-- Backups made when the correction of an investor's prepayment declaration starts, each named
-- after its table with the suffix BG and holding the same columns. The enterprise row is kept
-- once per investor under correction (the further column NSRID). A backup is emptied for the
-- investor (or, for the income attachments, the period) before it is filled again, so none of
-- them is written by REPLACE. The schedule backups take their columns from their tables, so
-- that the two cannot drift apart.
CREATE TABLE ZEV_SCJY_YJSB_QYXXBG (
  KJYWRID   INTEGER NOT NULL,
  SKSSQQ    TEXT    NOT NULL,
  SKSSQZ    TEXT    NOT NULL,
  QYLX      INTEGER,
  NSQXDM    TEXT,
  JSBS      INTEGER,
  SBFS      INTEGER,
  SRZE      REAL,
  CBFYZE    REAL,
  LRZE      REAL,
  YQNDKS    REAL,
  YSSDL     REAL,
  YYNSSDE   REAL,
  BTZDWJYSD REAL,
  CSBZ      TEXT,
  ZYCKSR    REAL,
  WTCKSR    REAL,
  CKDLFSR   REAL,
  QYXTZCZSY REAL,
  MSSR      REAL,
  DDJSSR    REAL,
  NSRID     TEXT    NOT NULL,
  UNIQUE (KJYWRID, SKSSQQ, SKSSQZ, NSRID)
);
CREATE TABLE ZEV_SCJY_YJSB_TZZXXBG AS SELECT * FROM ZEV_SCJY_YJSB_TZZXX WHERE 0;
CREATE TABLE ZEV_SCJY_SBZBBG AS SELECT * FROM ZEV_SCJY_SBZB WHERE 0;
CREATE TABLE ZEV_SCJY_SYJKBXMXBBG AS SELECT * FROM ZEV_SCJY_SYJKBXMXB WHERE 0;
CREATE TABLE ZEV_SCJY_JMSXBBG AS SELECT * FROM ZEV_SCJY_JMSXB WHERE 0;
CREATE TABLE ZEV_SCJY_SYYLBXMXBBG AS SELECT * FROM ZEV_SCJY_SYYLBXMXB WHERE 0;
CREATE TABLE ZEV_SCJY_SSXDSXBBG AS SELECT * FROM ZEV_SCJY_SSXDSXB WHERE 0;
CREATE TABLE ZEV_SCJY_DLCKQYSWTQKFBBG AS SELECT * FROM ZEV_SCJY_DLCKQYSWTQKFB WHERE 0;
CREATE TABLE ZEV_SCJY_QYXTZCZSYFBBG AS SELECT * FROM ZEV_SCJY_QYXTZCZSYFB WHERE 0;
CREATE TABLE ZEV_SCJY_SRMSSXBBG AS SELECT * FROM ZEV_SCJY_SRMSSXB WHERE 0;

-- The host schedule manager's donation deductions: the detail rows of one person's summary of
-- a period and schedule kind FBLX (4 prepayment, 6 annual), numbered XH from 0 in their order.
-- A summary is stored by deleting the person's rows of the period and kind and inserting them
-- anew. KCBL is the deduction ratio code (2 full deduction, otherwise the capped share);
-- KCQQ/KCQZ the deduction period; JZJE the amount donated, SJKCJE the amount actually deducted.
CREATE TABLE ZEV_SCJY_ZYKCDJZZCMXB (
  KJYWRID    INTEGER NOT NULL,
  NSRID      TEXT    NOT NULL,
  SKSSQQ     TEXT    NOT NULL,
  SKSSQZ     TEXT    NOT NULL,
  FBLX       INTEGER NOT NULL,
  XH         INTEGER NOT NULL,
  SZDWMC     TEXT,
  SZDWNSRSBH TEXT,
  JZPZH      TEXT,
  JZRQ       TEXT,
  JZJE       REAL,
  KCBL       INTEGER,
  KCQQ       TEXT,
  KCQZ       TEXT,
  SJKCJE     REAL,
  BZ         TEXT,
  UNIQUE (KJYWRID, NSRID, SKSSQQ, SKSSQZ, FBLX, XH)
);
-- The donation details of a person under correction, as they were at its start, beside one
-- marker row (XH -1, the other columns empty) that tells a backup of no rows from none taken.
CREATE TABLE ZEV_SCJY_ZYKCDJZZCMXBBG AS SELECT * FROM ZEV_SCJY_ZYKCDJZZCMXB WHERE 0;

-- The enterprise part of an annual declaration: one row per agent and period, written whole by
-- REPLACE INTO on that key. The 22 tax-adjustment items and both layouts of the income statement.
CREATE TABLE ZEV_SCJY_NDSB_QYXX (
  KJYWRID                  INTEGER    NOT NULL,
  SKSSQQ                   TEXT       NOT NULL,
  SKSSQZ                   TEXT       NOT NULL,
  QYLX                     INTEGER,
  SRZE                     REAL,
  GZLXSR                   REAL,
  CBFYZE                   REAL,
  CBFYZE_YYCB              REAL,
  CBFYZE_YYFY              REAL,
  CBFYZE_GLFY              REAL,
  CBFYZE_CWFY              REAL,
  CBFYZE_SJ                REAL,
  CBFYZE_SS                REAL,
  CBFYZE_QTZC              REAL,
  LRZE                     REAL,
  NSTZZJE                  REAL,
  NSTZZJE_ZGFLF            REAL,
  NSTZZJE_ZGJYJF           REAL,
  NSTZZJE_GHJF             REAL,
  NSTZZJE_LXZC             REAL,
  NSTZZJE_YWZDF            REAL,
  NSTZZJE_GGFHYWXCF        REAL,
  NSTZZJE_JYHGYSYJZ        REAL,
  NSTZZJE_ZFGJJ            REAL,
  NSTZZJE_SHBXF            REAL,
  NSTZZJE_ZJFY             REAL,
  NSTZZJE_WXZCTX           REAL,
  NSTZZJE_ZCSS             REAL,
  NSTZZJE_QT               REAL,
  NSTZZJE_GRSDSSK          REAL,
  NSTZZJE_SSZNJ            REAL,
  NSTZZJE_FJFKHBMSCWDSS    REAL,
  NSTZZJE_BFHKCGDDJZZC     REAL,
  NSTZZJE_ZZZC             REAL,
  NSTZZJE_YYGRHJTDZC       REAL,
  NSTZZJE_YQDSCJYSRWGDQTZC REAL,
  NSTZZJE_TZZGZXJZC        REAL,
  NSTZZJE_GJSWZJGDBZKCDZC  REAL,
  NSTZJSE                  REAL,
  NSTZHSD                  REAL,
  YQNDKS                   REAL,
  CSBZ                     TEXT,
  ZYCKSR                   REAL,
  WTCKSR                   REAL,
  CKDLFSR                  REAL,
  YYZC                     REAL,
  SYYSS                    REAL,
  YYLR                     REAL,
  YYWSR                    REAL,
  YYWZC                    REAL,
  MSSR                     REAL,
  DDJSSR                   REAL,
  YYZC_YYCB                REAL,
  YYZC_SJJFJ               REAL,
  YYZC_XSFY                REAL,
  YYZC_GLFY                REAL,
  YYZC_CWFY                REAL,
  SYYSS_TZSY               REAL,
  SYYSS_QYXTZCZSY          REAL,
  SYYSS_ZCCZSY             REAL,
  SYYSS_JCKTQSY            REAL,
  SYYSS_GYJZBDSY           REAL,
  SYYSS_QTSY               REAL,
  SYYSS_XYJZSS             REAL,
  SYYSS_ZCJZSS             REAL,
  UNIQUE (KJYWRID, SKSSQQ, SKSSQZ)
);

-- The investors of an annual declaration: one row per agent, person and period. FPBL is the share
-- in per cent, SL a fraction.
CREATE TABLE ZEV_SCJY_NDSB_TZZXX (
  KJYWRID          INTEGER    NOT NULL,
  NSRID            TEXT       NOT NULL,
  SKSSQQ           TEXT       NOT NULL,
  SKSSQZ           TEXT       NOT NULL,
  FPBL             REAL,
  YXKCDGRFYJQTKC   REAL,
  TZZJCFY          REAL,
  ZXKCHJ           REAL,
  ZXKC_JBYLAOBXF   REAL,
  ZXKC_JBYLBXF     REAL,
  ZXKC_SYBXF       REAL,
  ZXKC_ZFGJJ       REAL,
  ZXFJKCHJ         REAL,
  ZXFJKC_ZNJY      REAL,
  ZXFJKC_JXJY      REAL,
  ZXFJKC_DBYL      REAL,
  ZXFJKC_ZFDKLX    REAL,
  ZXFJKC_ZFZJ      REAL,
  ZXFJKC_SYLR      REAL,
  YFQDDQTKCHJ      REAL,
  YFQDDQTKC_SYJKBX REAL,
  YFQDDQTKC_SYYLBX REAL,
  YFQDDQTKC_QT     REAL,
  TZDK             REAL,
  ZYKCDGRJZZC      REAL,
  YNSSDE           REAL,
  SL               REAL,
  SSKCS            REAL,
  YNSE             REAL,
  JMSE             REAL,
  YYJSE            REAL,
  SJYJ             REAL,
  SJYuJ            REAL,
  YBTSE            REAL,
  ZXFJKC_YYEZH     REAL,
  YFQDDQTKC_GRYLJ  REAL,
  XZFJJCFY         REAL,
  UNIQUE (KJYWRID, NSRID, SKSSQQ, SKSSQZ)
);

-- The loss make-up schedule of an annual declaration: one row per agent, calendar year of the
-- period and year MBND of the line, written by INSERT OR REPLACE on that key.
CREATE TABLE ZEV_SCJY_MBYQNDKCFB (
  KJYWRID      INTEGER    NOT NULL,
  SKSSQQ       TEXT       NOT NULL,
  SKSSQZ       TEXT       NOT NULL,
  MBND         TEXT       NOT NULL,
  NDMC         TEXT,
  NSTZHSD      REAL,
  DNKSE        REAL,
  DNDMBKSE     REAL,
  BNDSDMBYQKSE REAL,
  KJZYHNDMBKSE REAL,
  SFKT         TEXT,
  NDLX         TEXT,
  UNIQUE (KJYWRID, SKSSQQ, SKSSQZ, MBND)
);

-- Backups made when the correction of an investor's annual declaration starts: the enterprise row
-- and its loss make-up schedule once per investor under correction (the further column NSRID),
-- emptied for the investor before they are filled again, so without a key of their own. They
-- take their columns from their tables, so that the two cannot drift apart.
CREATE TABLE ZEV_SCJY_NDSB_QYXXBG AS SELECT *, '' AS NSRID FROM ZEV_SCJY_NDSB_QYXX WHERE 0;
CREATE TABLE ZEV_SCJY_MBYQNDKCFBBG AS SELECT *, '' AS NSRID FROM ZEV_SCJY_MBYQNDKCFB WHERE 0;

-- The investor's own row of an annual declaration, backed up when its correction starts (the
-- other tables of the declaration share their backups with the prepayment correction's).
CREATE TABLE ZEV_SCJY_NDSB_TZZXXBG AS SELECT * FROM ZEV_SCJY_NDSB_TZZXX WHERE 0;

-- The schedule rows are deleted person by person: without an index on the person every such
-- statement would read the whole table. The person leads, so that a read of the whole period
-- still gets the rows in the order they were written.
CREATE INDEX ZEV_SCJY_JMSXB_PERSON ON ZEV_SCJY_JMSXB (NSRID, KJYWRID, SKSSQQ, SKSSQZ, BBLB);
CREATE INDEX ZEV_SCJY_SYJKBXMXB_PERSON ON ZEV_SCJY_SYJKBXMXB (NSRID, KJYWRID, SKSSQQ, SKSSQZ, BBLB);
CREATE INDEX ZEV_SCJY_SYYLBXMXB_PERSON ON ZEV_SCJY_SYYLBXMXB (NSRID, KJYWRID, SKSSQQ, SKSSQZ, BBLB);
