      *****************************************************************
      * DLITEST - THE DL/I CALLS OF A BATCH PROGRAM ON SHOPDB, EACH    *
      * RESULT CHECKED AGAINST A TABLE: STATUS, LEVEL, SEGMENT NAME,   *
      * KEY FEEDBACK LENGTH AND KEY FEEDBACK. STARTS FROM AN EMPTY     *
      * (ZERO-LOADED) DATABASE: LOADS, READS BY KEY, WALKS WITH GN AND *
      * GNP, QUALIFIES ON A SEARCH FIELD, REPLACES AND DELETES.        *
      * ALSO WITH A LEADING COUNT OF ARGUMENTS AND THROUGH CEETDLI.    *
      * RETURN CODE: THE NUMBER OF CHECKS THAT FAILED.                 *
      *****************************************************************
      * SPDX-License-Identifier: Apache-2.0
       IDENTIFICATION DIVISION.
       PROGRAM-ID. DLITEST.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       01  FUNCS.
           05 F-GU           PIC X(4) VALUE 'GU  '.
           05 F-GN           PIC X(4) VALUE 'GN  '.
           05 F-GNP          PIC X(4) VALUE 'GNP '.
           05 F-GHU          PIC X(4) VALUE 'GHU '.
           05 F-ISRT         PIC X(4) VALUE 'ISRT'.
           05 F-REPL         PIC X(4) VALUE 'REPL'.
           05 F-DLET         PIC X(4) VALUE 'DLET'.
       01  SSA-CUSTOMER      PIC X(9) VALUE 'CUSTOMER '.
       01  SSA-ORDER         PIC X(9) VALUE 'ORDER    '.
       01  SSA-ITEM          PIC X(9) VALUE 'ITEM     '.
       01  SSA-NOTE          PIC X(9) VALUE 'NOTE     '.
       01  SSA-CUST-KEY.
           05 FILLER         PIC X(19) VALUE 'CUSTOMER(CUSTNO   ='.
           05 SSA-CUSTNO     PIC X(6).
           05 FILLER         PIC X     VALUE ')'.
       01  SSA-CUST-NAME.
           05 FILLER         PIC X(19) VALUE 'CUSTOMER(CUSTNAME ='.
           05 SSA-CUSTNAME   PIC X(30).
           05 FILLER         PIC X     VALUE ')'.
       01  SSA-ORDER-KEY.
           05 FILLER         PIC X(19) VALUE 'ORDER   (ORDERNO  ='.
           05 SSA-ORDERNO    PIC X(8).
           05 FILLER         PIC X     VALUE ')'.
       01  CUSTOMER-SEG.
           05 CUSTNO         PIC X(6).
           05 CUSTNAME       PIC X(30).
           05 BALANCE        PIC S9(7) COMP-3.
       01  ORDER-SEG.
           05 ORDERNO        PIC X(8).
           05 ORDDATE        PIC X(8).
           05 FILLER         PIC X(4).
       01  ITEM-SEG.
           05 ITEM-LL        PIC S9(4) COMP.
           05 ITEMNO         PIC X(4).
           05 QTY            PIC X(4).
           05 ITEM-TEXT      PIC X(2).
       01  NOTE-SEG          PIC X(50).
       01  IO-AREA           PIC X(50).
      * ONE ROW PER CALL: STATUS, LEVEL, SEGMENT NAME, KEY FEEDBACK
      * LENGTH AND KEY FEEDBACK.
       01  EXPECTED-VALUES.
           05 FILLER PIC X(36) VALUE '  01CUSTOMER06C00001            '.
           05 FILLER PIC X(36) VALUE '  02ORDER   14C0000100000001    '.
           05 FILLER PIC X(36) VALUE '  03ITEM    18C00001000000010001'.
           05 FILLER PIC X(36) VALUE '  01CUSTOMER06C00002            '.
           05 FILLER PIC X(36) VALUE 'II  CUSTOMER00                  '.
           05 FILLER PIC X(36) VALUE '  02NOTE    06C00002            '.
           05 FILLER PIC X(36) VALUE '  01CUSTOMER06C00001            '.
           05 FILLER PIC X(36) VALUE '  02ORDER   14C0000100000001    '.
           05 FILLER PIC X(36) VALUE '  03ITEM    18C00001000000010001'.
           05 FILLER PIC X(36) VALUE 'GA01CUSTOMER06C00002            '.
           05 FILLER PIC X(36) VALUE '  02NOTE    06C00002            '.
           05 FILLER PIC X(36) VALUE 'GB00        00                  '.
           05 FILLER PIC X(36) VALUE '  01CUSTOMER06C00001            '.
           05 FILLER PIC X(36) VALUE '  02ORDER   14C0000100000001    '.
           05 FILLER PIC X(36) VALUE '  03ITEM    18C00001000000010001'.
           05 FILLER PIC X(36) VALUE 'GE                              '.
           05 FILLER PIC X(36) VALUE '  01CUSTOMER06C00002            '.
           05 FILLER PIC X(36) VALUE '  01CUSTOMER06C00002            '.
           05 FILLER PIC X(36) VALUE '  01CUSTOMER06C00002            '.
           05 FILLER PIC X(36) VALUE '  01CUSTOMER06C00002            '.
           05 FILLER PIC X(36) VALUE '  02ORDER   14C0000100000001    '.
           05 FILLER PIC X(36) VALUE '  02ORDER   14C0000100000001    '.
           05 FILLER PIC X(36) VALUE 'GE                              '.
           05 FILLER PIC X(36) VALUE 'DJ                              '.
           05 FILLER PIC X(36) VALUE '  01CUSTOMER06C00002            '.
           05 FILLER PIC X(36) VALUE '  01CUSTOMER06C00001            '.
       01  EXPECTED-TABLE REDEFINES EXPECTED-VALUES.
           05 EXPECTED OCCURS 26 TIMES.
              10 EXP-STATUS  PIC XX.
              10 EXP-LEVEL   PIC XX.
              10 EXP-SEGNAME PIC X(8).
              10 EXP-KEYLEN  PIC 99.
              10 EXP-KEYFB   PIC X(18).
              10 FILLER      PIC X(4).
       01  ARG-COUNT         PIC S9(9) COMP VALUE 4.
       01  CALL-NO           PIC 99 VALUE 0.
       01  FAILURES          PIC 99 VALUE 0.
       01  SHOWN-KEYLEN      PIC 99.
       LINKAGE SECTION.
       01  SHOP-PCB.
           05 PCB-DBD        PIC X(8).
           05 PCB-LEVEL      PIC XX.
           05 PCB-STATUS     PIC XX.
           05 PCB-PROCOPT    PIC X(4).
           05 FILLER         PIC S9(9) COMP.
           05 PCB-SEGNAME    PIC X(8).
           05 PCB-KEYLEN     PIC S9(9) COMP.
           05 PCB-NSENS      PIC S9(9) COMP.
           05 PCB-KEYFB      PIC X(18).
       PROCEDURE DIVISION.
           ENTRY 'DLITCBL' USING SHOP-PCB.
           IF PCB-DBD NOT = 'SHOPDB' OR PCB-PROCOPT NOT = 'A'
              OR PCB-NSENS NOT = 4
              DISPLAY 'FAIL: PCB MASK ' PCB-DBD ' ' PCB-PROCOPT
                      ' ' PCB-NSENS
              ADD 1 TO FAILURES
           END-IF.
      * LOAD: TWO CUSTOMERS, AN ORDER WITH AN ITEM, A NOTE.
           MOVE 'C00001' TO CUSTNO
           MOVE 'ALICE SMITH' TO CUSTNAME
           MOVE 125 TO BALANCE
           CALL 'CBLTDLI' USING F-ISRT SHOP-PCB CUSTOMER-SEG
                                SSA-CUSTOMER
           PERFORM CHECK-CALL
           MOVE 'C00001' TO SSA-CUSTNO
           MOVE '00000001' TO ORDERNO
           MOVE '20240506' TO ORDDATE
           CALL 'CBLTDLI' USING F-ISRT SHOP-PCB ORDER-SEG
                                SSA-CUST-KEY SSA-ORDER
           PERFORM CHECK-CALL
           MOVE '00000001' TO SSA-ORDERNO
           MOVE 12 TO ITEM-LL
           MOVE '0001' TO ITEMNO
           MOVE '0003' TO QTY
           MOVE 'AB' TO ITEM-TEXT
           CALL 'CBLTDLI' USING F-ISRT SHOP-PCB ITEM-SEG
                                SSA-CUST-KEY SSA-ORDER-KEY SSA-ITEM
           PERFORM CHECK-CALL
           MOVE 'C00002' TO CUSTNO
           MOVE 'BOB JONES' TO CUSTNAME
           CALL 'CBLTDLI' USING F-ISRT SHOP-PCB CUSTOMER-SEG
                                SSA-CUSTOMER
           PERFORM CHECK-CALL
           MOVE 'C00001' TO CUSTNO
           CALL 'CBLTDLI' USING F-ISRT SHOP-PCB CUSTOMER-SEG
                                SSA-CUSTOMER
           PERFORM CHECK-CALL
           MOVE 'BOB PREFERS MORNINGS' TO NOTE-SEG
           CALL 'CBLTDLI' USING F-ISRT SHOP-PCB NOTE-SEG SSA-NOTE
           PERFORM CHECK-CALL
      * READ BY KEY, THEN WALK THE WHOLE DATABASE.
           MOVE 'C00001' TO SSA-CUSTNO
           CALL 'CBLTDLI' USING F-GU SHOP-PCB IO-AREA SSA-CUST-KEY
           PERFORM CHECK-CALL
           IF IO-AREA(7:11) NOT = 'ALICE SMITH'
              DISPLAY 'FAIL: GU DATA ' IO-AREA
              ADD 1 TO FAILURES
           END-IF
           PERFORM 5 TIMES
              CALL 'CBLTDLI' USING F-GN SHOP-PCB IO-AREA
              PERFORM CHECK-CALL
           END-PERFORM
      * UNDER ONE CUSTOMER ONLY.
           CALL 'CBLTDLI' USING F-GU SHOP-PCB IO-AREA SSA-CUST-KEY
           PERFORM CHECK-CALL
           PERFORM 3 TIMES
              CALL 'CBLTDLI' USING F-GNP SHOP-PCB IO-AREA
              PERFORM CHECK-CALL
           END-PERFORM
      * QUALIFIED ON A SEARCH FIELD; REPLACE.
           MOVE 'BOB JONES' TO SSA-CUSTNAME
           CALL 'CBLTDLI' USING F-GU SHOP-PCB IO-AREA SSA-CUST-NAME
           PERFORM CHECK-CALL
           MOVE 'C00002' TO SSA-CUSTNO
           CALL 'CBLTDLI' USING F-GHU SHOP-PCB CUSTOMER-SEG
                                SSA-CUST-KEY
           PERFORM CHECK-CALL
           MOVE 'ROBERT JONES' TO CUSTNAME
           CALL 'CBLTDLI' USING F-REPL SHOP-PCB CUSTOMER-SEG
           PERFORM CHECK-CALL
           CALL 'CBLTDLI' USING F-GU SHOP-PCB IO-AREA SSA-CUST-KEY
           PERFORM CHECK-CALL
           IF IO-AREA(7:12) NOT = 'ROBERT JONES'
              DISPLAY 'FAIL: REPL DATA ' IO-AREA
              ADD 1 TO FAILURES
           END-IF
      * DELETE AN ORDER WITH ITS ITEM.
           MOVE 'C00001' TO SSA-CUSTNO
           CALL 'CBLTDLI' USING F-GHU SHOP-PCB ORDER-SEG
                                SSA-CUST-KEY SSA-ORDER-KEY
           PERFORM CHECK-CALL
           CALL 'CBLTDLI' USING F-DLET SHOP-PCB ORDER-SEG
           PERFORM CHECK-CALL
           CALL 'CBLTDLI' USING F-GU SHOP-PCB IO-AREA
                                SSA-CUST-KEY SSA-ORDER-KEY SSA-ITEM
           PERFORM CHECK-CALL
           CALL 'CBLTDLI' USING F-REPL SHOP-PCB ORDER-SEG
           PERFORM CHECK-CALL
      * A LEADING COUNT OF ARGUMENTS, AND CEETDLI.
           MOVE 'C00002' TO SSA-CUSTNO
           CALL 'CBLTDLI' USING ARG-COUNT F-GU SHOP-PCB IO-AREA
                                SSA-CUST-KEY
           PERFORM CHECK-CALL
           MOVE 'C00001' TO SSA-CUSTNO
           CALL 'CEETDLI' USING F-GU SHOP-PCB IO-AREA SSA-CUST-KEY
           PERFORM CHECK-CALL
           IF FAILURES = 0
              DISPLAY 'DLITEST: ALL ' CALL-NO ' CALLS AS EXPECTED'
           ELSE
              DISPLAY 'DLITEST: ' FAILURES ' CHECK(S) FAILED'
           END-IF
           MOVE FAILURES TO RETURN-CODE
           GOBACK.

       CHECK-CALL.
           ADD 1 TO CALL-NO
           IF PCB-STATUS NOT = EXP-STATUS(CALL-NO)
              DISPLAY 'FAIL: CALL ' CALL-NO ' STATUS ' PCB-STATUS
                      ' EXPECTED ' EXP-STATUS(CALL-NO)
              ADD 1 TO FAILURES
           END-IF
      * THE FEEDBACK OF A SUCCESSFUL RETRIEVAL OR INSERT, AND OF GB.
           IF EXP-LEVEL(CALL-NO) NOT = SPACES
              MOVE PCB-KEYLEN TO SHOWN-KEYLEN
              IF SHOWN-KEYLEN = 0
                 MOVE SPACES TO PCB-KEYFB
                 MOVE 18 TO SHOWN-KEYLEN
              END-IF
              IF PCB-LEVEL NOT = EXP-LEVEL(CALL-NO)
                 OR PCB-SEGNAME NOT = EXP-SEGNAME(CALL-NO)
                 OR PCB-KEYLEN NOT = EXP-KEYLEN(CALL-NO)
                 OR PCB-KEYFB(1:SHOWN-KEYLEN) NOT =
                    EXP-KEYFB(CALL-NO)(1:SHOWN-KEYLEN)
                 DISPLAY 'FAIL: CALL ' CALL-NO ' FEEDBACK ' PCB-LEVEL
                         ' ' PCB-SEGNAME ' ' SHOWN-KEYLEN ' ' PCB-KEYFB
                 ADD 1 TO FAILURES
              END-IF
           END-IF.
