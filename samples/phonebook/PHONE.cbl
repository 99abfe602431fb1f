      *****************************************************************
      * PHONE BOOK - PHONE, THE DIRECTORY'S MESSAGE PROGRAM (MPP)     *
      *                                                               *
      *   ADD  ADDS AN ENTRY          UPD  CHANGES ITS GIVEN FIELDS   *
      *   DIS  SHOWS AN ENTRY (PF1)   DEL  DELETES AN ENTRY           *
      *   FWD  SENDS A DIS FOR THE NAME TO PHONE (A MESSAGE SWITCH)   *
      *                                                               *
      * INPUT (MID PHONEI): TRAN 8, PF KEY 8, COMMAND 8, LAST NAME    *
      * 10, FIRST NAME 10, EXTENSION 10, ZIP CODE 7. OUTPUT (MOD      *
      * PHONEO): MESSAGE 40 AND THE SAME FIVE FIELDS.                 *
      *****************************************************************
      * SPDX-License-Identifier: Apache-2.0
       IDENTIFICATION DIVISION.
       PROGRAM-ID. PHONE.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       01  F-GU              PIC X(4) VALUE 'GU  '.
       01  F-GHU             PIC X(4) VALUE 'GHU '.
       01  F-ISRT            PIC X(4) VALUE 'ISRT'.
       01  F-REPL            PIC X(4) VALUE 'REPL'.
       01  F-DLET            PIC X(4) VALUE 'DLET'.
       01  F-CHNG            PIC X(4) VALUE 'CHNG'.
       01  SWITCH-TO         PIC X(8) VALUE 'PHONE'.
       01  SSA-UNQUAL        PIC X(9) VALUE 'A1111111 '.
       01  SSA-QUAL.
           05 FILLER         PIC X(19) VALUE 'A1111111(A1111111 ='.
           05 SSA-LAST       PIC X(10).
           05 FILLER         PIC X     VALUE ')'.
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
       01  COMMAND           PIC X(8).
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
              CALL 'CBLTDLI' USING F-GU IO-PCB IN-MSG
              EVALUATE IO-STATUS
                 WHEN '  '
                    PERFORM ONE-REQUEST
                 WHEN 'QC'
                    CONTINUE
                 WHEN OTHER
                    DISPLAY 'PHONE: GU ON THE I/O PCB ANSWERED '
                            IO-STATUS
                    MOVE 8 TO RETURN-CODE
                    GOBACK
              END-EVALUATE
           END-PERFORM
           GOBACK.

       ONE-REQUEST.
           MOVE IN-CMD TO COMMAND
           IF IN-PFK NOT = SPACES
              MOVE IN-PFK TO COMMAND
           END-IF
           MOVE COMMAND TO OUT-CMD
           MOVE IN-LAST TO OUT-LAST
           MOVE IN-FIRST TO OUT-FIRST
           MOVE IN-EXTN TO OUT-EXTN
           MOVE IN-ZIP TO OUT-ZIP
           MOVE IN-LAST TO SSA-LAST
           IF IN-LAST = SPACES AND COMMAND NOT = 'END'
              MOVE 'LAST NAME IS REQUIRED' TO OUT-TEXT
           ELSE
              EVALUATE COMMAND
                 WHEN 'ADD'
                    PERFORM ADD-ENTRY
                 WHEN 'DIS'
                    PERFORM SHOW-ENTRY
                 WHEN 'UPD'
                    PERFORM CHANGE-ENTRY
                 WHEN 'DEL'
                    PERFORM DELETE-ENTRY
                 WHEN 'FWD'
                    PERFORM FORWARD-REQUEST
                 WHEN 'END'
                    MOVE 'PHONE BOOK CLOSED' TO OUT-TEXT
                 WHEN OTHER
                    MOVE 'COMMAND MUST BE ADD, DIS, UPD OR DEL'
                      TO OUT-TEXT
              END-EVALUATE
           END-IF
           CALL 'CBLTDLI' USING F-ISRT IO-PCB OUT-MSG.

       ADD-ENTRY.
           MOVE IN-LAST TO E-LAST
           MOVE IN-FIRST TO E-FIRST
           MOVE IN-EXTN TO E-EXTN
           MOVE IN-ZIP TO E-ZIP
           CALL 'CBLTDLI' USING F-ISRT DB-PCB ENTRY-SEG SSA-UNQUAL
           EVALUATE DB-STATUS
              WHEN '  '
                 MOVE 'ENTRY WAS ADDED' TO OUT-TEXT
              WHEN 'II'
                 MOVE 'ENTRY ALREADY EXISTS' TO OUT-TEXT
              WHEN OTHER
                 STRING 'ADD FAILED, STATUS ' DB-STATUS
                   DELIMITED BY SIZE INTO OUT-TEXT
           END-EVALUATE.

       SHOW-ENTRY.
           CALL 'CBLTDLI' USING F-GU DB-PCB ENTRY-SEG SSA-QUAL
           IF DB-STATUS = '  '
              MOVE E-FIRST TO OUT-FIRST
              MOVE E-EXTN TO OUT-EXTN
              MOVE E-ZIP TO OUT-ZIP
              MOVE 'ENTRY WAS DISPLAYED' TO OUT-TEXT
           ELSE
              MOVE 'NO ENTRY FOR THIS NAME' TO OUT-TEXT
           END-IF.

       CHANGE-ENTRY.
           CALL 'CBLTDLI' USING F-GHU DB-PCB ENTRY-SEG SSA-QUAL
           IF DB-STATUS NOT = '  '
              MOVE 'NO ENTRY FOR THIS NAME' TO OUT-TEXT
           ELSE
              IF IN-FIRST NOT = SPACES
                 MOVE IN-FIRST TO E-FIRST
              END-IF
              IF IN-EXTN NOT = ZEROS
                 MOVE IN-EXTN TO E-EXTN
              END-IF
              IF IN-ZIP NOT = SPACES
                 MOVE IN-ZIP TO E-ZIP
              END-IF
              CALL 'CBLTDLI' USING F-REPL DB-PCB ENTRY-SEG
              MOVE E-FIRST TO OUT-FIRST
              MOVE E-EXTN TO OUT-EXTN
              MOVE E-ZIP TO OUT-ZIP
              MOVE 'ENTRY WAS UPDATED' TO OUT-TEXT
           END-IF.

       DELETE-ENTRY.
           CALL 'CBLTDLI' USING F-GHU DB-PCB ENTRY-SEG SSA-QUAL
           IF DB-STATUS NOT = '  '
              MOVE 'NO ENTRY FOR THIS NAME' TO OUT-TEXT
           ELSE
              CALL 'CBLTDLI' USING F-DLET DB-PCB ENTRY-SEG
              MOVE 'ENTRY WAS DELETED' TO OUT-TEXT
           END-IF.

       FORWARD-REQUEST.
           MOVE SPACES TO IN-PFK
           MOVE 'DIS' TO IN-CMD
           CALL 'CBLTDLI' USING F-CHNG ALT-PCB SWITCH-TO
           CALL 'CBLTDLI' USING F-ISRT ALT-PCB IN-MSG
           IF ALT-STATUS = '  '
              MOVE 'REQUEST FORWARDED' TO OUT-TEXT
           ELSE
              STRING 'FORWARD FAILED, STATUS ' ALT-STATUS
                DELIMITED BY SIZE INTO OUT-TEXT
           END-IF.
