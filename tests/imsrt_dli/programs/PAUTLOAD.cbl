      *****************************************************************
      * PAUTLOAD - LOADS THE CARDDEMO PENDING AUTHORIZATION DATABASE   *
      * DBPAUTP0 (HIDAM) UNDER PSB PSBPAUTL (PROCOPT=L): THREE SUMMARY *
      * ROOTS IN ASCENDING PACKED ACCOUNT ID, TWO DETAILS UNDER EACH.  *
      * ANY STATUS BUT BLANK IS SHOWN AND ENDS THE RUN WITH CODE 8.    *
      *****************************************************************
      * SPDX-License-Identifier: Apache-2.0
       IDENTIFICATION DIVISION.
       PROGRAM-ID. PAUTLOAD.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       01  F-ISRT            PIC X(4) VALUE 'ISRT'.
       01  SSA-SUMMARY       PIC X(9) VALUE 'PAUTSUM0 '.
       01  SSA-DETAIL        PIC X(9) VALUE 'PAUTDTL1 '.
       01  SUMMARY-SEG.
           05 PA-ACCT-ID     PIC S9(11) COMP-3.
           05 PA-CUST-NAME   PIC X(20).
           05 PA-AUTH-COUNT  PIC 9(4).
           05 FILLER         PIC X(70) VALUE SPACES.
       01  DETAIL-SEG.
           05 PA-AUTH-KEY    PIC X(8).
           05 PA-AUTH-AMOUNT PIC 9(7).
           05 FILLER         PIC X(185) VALUE SPACES.
       01  ACCT              PIC 9(2).
       01  AUTH              PIC 9(2).
       LINKAGE SECTION.
       01  PAUT-PCB.
           05 PP-DBD         PIC X(8).
           05 PP-LEVEL       PIC XX.
           05 PP-STATUS      PIC XX.
           05 FILLER         PIC X(8).
           05 PP-SEGNAME     PIC X(8).
           05 FILLER         PIC X(8).
           05 PP-KEYFB       PIC X(14).
       PROCEDURE DIVISION.
           ENTRY 'DLITCBL' USING PAUT-PCB.
           PERFORM VARYING ACCT FROM 1 BY 1 UNTIL ACCT > 3
               COMPUTE PA-ACCT-ID = 40000000000 + ACCT * 11
               MOVE 'CARD HOLDER' TO PA-CUST-NAME
               MOVE ACCT TO PA-AUTH-COUNT
               CALL 'CBLTDLI' USING F-ISRT PAUT-PCB SUMMARY-SEG
                                    SSA-SUMMARY
               PERFORM CHECK-STATUS
               PERFORM VARYING AUTH FROM 1 BY 1 UNTIL AUTH > 2
                   MOVE SPACES TO PA-AUTH-KEY
                   STRING 'AUTH' ACCT AUTH DELIMITED BY SIZE
                          INTO PA-AUTH-KEY
                   COMPUTE PA-AUTH-AMOUNT = ACCT * 1000 + AUTH
                   CALL 'CBLTDLI' USING F-ISRT PAUT-PCB DETAIL-SEG
                                        SSA-SUMMARY SSA-DETAIL
                   PERFORM CHECK-STATUS
               END-PERFORM
           END-PERFORM
           DISPLAY 'LOADED ' PP-SEGNAME ' ' PP-LEVEL
           GOBACK.
       CHECK-STATUS.
           IF PP-STATUS NOT = '  '
               DISPLAY 'STATUS ' PP-STATUS ' AT ' PP-SEGNAME
               MOVE 8 TO RETURN-CODE
               GOBACK
           END-IF.
