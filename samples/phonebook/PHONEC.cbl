      *****************************************************************
      * PHONE BOOK - PHONEC, THE CONVERSATIONAL VARIANT (MPP WITH SPA) *
      *                                                               *
      *   FIRST SCREEN:  THE LAST NAME; THE PROGRAM SHOWS THE ENTRY   *
      *                  AND KEEPS THE NAME IN THE SPA                *
      *   SECOND SCREEN: THE NEW EXTENSION; THE PROGRAM CHANGES IT    *
      *                  AND ENDS THE CONVERSATION (BLANK TRAN CODE)  *
      *****************************************************************
      * SPDX-License-Identifier: Apache-2.0
       IDENTIFICATION DIVISION.
       PROGRAM-ID. PHONEC.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       01  F-GU              PIC X(4) VALUE 'GU  '.
       01  F-GN              PIC X(4) VALUE 'GN  '.
       01  F-GHU             PIC X(4) VALUE 'GHU '.
       01  F-ISRT            PIC X(4) VALUE 'ISRT'.
       01  F-REPL            PIC X(4) VALUE 'REPL'.
       01  SSA-QUAL.
           05 FILLER         PIC X(19) VALUE 'A1111111(A1111111 ='.
           05 SSA-LAST       PIC X(10).
           05 FILLER         PIC X     VALUE ')'.
       01  SPA.
           05 SPA-LL         PIC S9(4) COMP.
           05 SPA-ZZ         PIC X(4).
           05 SPA-TRAN       PIC X(8).
           05 SPA-STEP       PIC X.
           05 SPA-LAST       PIC X(10).
           05 FILLER         PIC X(55).
       01  IN-MSG.
           05 IN-LL          PIC S9(4) COMP.
           05 IN-ZZ          PIC S9(4) COMP.
           05 IN-TRAN        PIC X(8).
           05 IN-PFK         PIC X(8).
           05 IN-CMD         PIC X(8).
           05 IN-LAST        PIC X(10).
           05 IN-FIRST       PIC X(10).
           05 IN-EXTN        PIC X(10).
           05 IN-ZIP         PIC X(7).
       01  OUT-MSG.
           05 OUT-LL         PIC S9(4) COMP VALUE 89.
           05 OUT-ZZ         PIC S9(4) COMP VALUE 0.
           05 OUT-TEXT       PIC X(40).
           05 OUT-CMD        PIC X(8).
           05 OUT-LAST       PIC X(10).
           05 OUT-FIRST      PIC X(10).
           05 OUT-EXTN       PIC X(10).
           05 OUT-ZIP        PIC X(7).
       01  ENTRY-SEG.
           05 E-LAST         PIC X(10).
           05 E-FIRST        PIC X(10).
           05 E-EXTN         PIC X(10).
           05 E-ZIP          PIC X(7).
           05 FILLER         PIC X(3).
       LINKAGE SECTION.
       01  IO-PCB.
           05 IO-LTERM       PIC X(8).
           05 FILLER         PIC XX.
           05 IO-STATUS      PIC XX.
       01  ALT-PCB.
           05 ALT-LTERM      PIC X(8).
           05 FILLER         PIC XX.
           05 ALT-STATUS     PIC XX.
       01  DB-PCB.
           05 DB-DBD         PIC X(8).
           05 DB-LEVEL       PIC XX.
           05 DB-STATUS      PIC XX.
       PROCEDURE DIVISION.
           ENTRY 'DLITCBL' USING IO-PCB ALT-PCB DB-PCB.
           PERFORM WITH TEST AFTER UNTIL IO-STATUS = 'QC'
              CALL 'CBLTDLI' USING F-GU IO-PCB SPA
              IF IO-STATUS = '  '
                 CALL 'CBLTDLI' USING F-GN IO-PCB IN-MSG
                 PERFORM ONE-STEP
              END-IF
           END-PERFORM
           GOBACK.

       ONE-STEP.
           MOVE SPACES TO OUT-MSG (5:)
           IF SPA-STEP NOT = '2'
              MOVE IN-LAST TO SSA-LAST SPA-LAST
           ELSE
              MOVE SPA-LAST TO SSA-LAST
           END-IF
           CALL 'CBLTDLI' USING F-GHU DB-PCB ENTRY-SEG SSA-QUAL
           IF DB-STATUS NOT = '  '
              MOVE 'NO ENTRY FOR THIS NAME' TO OUT-TEXT
              MOVE SPACES TO SPA-TRAN
           ELSE
              IF SPA-STEP NOT = '2'
                 MOVE 'TYPE THE NEW EXTENSION' TO OUT-TEXT
                 MOVE '2' TO SPA-STEP
              ELSE
                 MOVE IN-EXTN TO E-EXTN
                 CALL 'CBLTDLI' USING F-REPL DB-PCB ENTRY-SEG
                 MOVE 'EXTENSION CHANGED' TO OUT-TEXT
                 MOVE SPACES TO SPA-TRAN
              END-IF
              MOVE E-LAST TO OUT-LAST
              MOVE E-FIRST TO OUT-FIRST
              MOVE E-EXTN TO OUT-EXTN
              MOVE E-ZIP TO OUT-ZIP
           END-IF
           CALL 'CBLTDLI' USING F-ISRT IO-PCB SPA
           CALL 'CBLTDLI' USING F-ISRT IO-PCB OUT-MSG.
