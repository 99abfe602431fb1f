      *****************************************************************
      * EMPBYNAM - A BATCH PROGRAM ON THE EMPLOYEE DATABASE THROUGH   *
      * ITS SECONDARY INDEX ON NAME (PROCSEQ=EMPNMIX): A GU BY THE    *
      * INDEXED FIELD, A WALK IN NAME ORDER, A DUPLICATE NAME (NI),   *
      * A NEW NAME BY REPL AND THE WALK AGAIN. DISPLAYS EACH STATUS,  *
      * I/O AREA AND KEY FEEDBACK.                                    *
      *****************************************************************
      * SPDX-License-Identifier: Apache-2.0
       IDENTIFICATION DIVISION.
       PROGRAM-ID. EMPBYNAM.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       01  F-GU              PIC X(4) VALUE 'GU  '.
       01  F-GN              PIC X(4) VALUE 'GN  '.
       01  F-GHU             PIC X(4) VALUE 'GHU '.
       01  F-ISRT            PIC X(4) VALUE 'ISRT'.
       01  F-REPL            PIC X(4) VALUE 'REPL'.
       01  SSA-BROWN         PIC X(30)
                             VALUE 'EMPL    (XNAME    =Brown     )'.
       01  SSA-ADAMS         PIC X(30)
                             VALUE 'EMPL    (XNAME    =Adams     )'.
       01  SSA-EMPL          PIC X(9)  VALUE 'EMPL     '.
       01  EMPL-SEG.
           05 E-NO           PIC X(4).
           05 E-NAME         PIC X(10).
           05 E-DEPT         PIC X(4).
           05 E-PHONE        PIC X(12).
       01  PASS              PIC 9 VALUE 0.
       LINKAGE SECTION.
       01  PLAIN-PCB.
           05 PP-DBD         PIC X(8).
           05 PP-LEVEL       PIC XX.
           05 PP-STATUS      PIC XX.
           05 FILLER         PIC X(24).
           05 PP-KEYFB       PIC X(8).
       01  NAME-PCB.
           05 NP-DBD         PIC X(8).
           05 NP-LEVEL       PIC XX.
           05 NP-STATUS      PIC XX.
           05 FILLER         PIC X(8).
           05 NP-SEGNAME     PIC X(8).
           05 FILLER         PIC X(8).
           05 NP-KEYFB       PIC X(14).
       PROCEDURE DIVISION.
           ENTRY 'DLITCBL' USING PLAIN-PCB NAME-PCB.
           CALL 'CBLTDLI' USING F-GU NAME-PCB EMPL-SEG SSA-BROWN
           DISPLAY 'GU     ' NP-STATUS ' ' E-NO E-NAME ' '
                   NP-KEYFB(1:10)
           PERFORM WALK
      * A SECOND SMITH: THE UNIQUE NAME INDEX SAYS NI.
           MOVE 'E006Smith     STOK555-0106    ' TO EMPL-SEG
           CALL 'CBLTDLI' USING F-ISRT PLAIN-PCB EMPL-SEG SSA-EMPL
           DISPLAY 'ISRT   ' PP-STATUS
           CALL 'CBLTDLI' USING F-GHU NAME-PCB EMPL-SEG SSA-ADAMS
           MOVE 'Young' TO E-NAME
           CALL 'CBLTDLI' USING F-REPL NAME-PCB EMPL-SEG
           DISPLAY 'REPL   ' NP-STATUS
           PERFORM WALK
           GOBACK.
       WALK.
           ADD 1 TO PASS
           CALL 'CBLTDLI' USING F-GU NAME-PCB EMPL-SEG
           PERFORM UNTIL NP-STATUS NOT = '  '
               DISPLAY 'WALK ' PASS ' ' E-NO E-NAME ' '
                       NP-KEYFB(1:10)
               CALL 'CBLTDLI' USING F-GN NAME-PCB EMPL-SEG SSA-EMPL
           END-PERFORM
           DISPLAY 'END ' PASS ' ' NP-STATUS.
