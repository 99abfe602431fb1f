      *****************************************************************
      * EMPFLS - A BATCH PROGRAM THAT SEES THE EMPLOYEE SEGMENT ONLY   *
      * THROUGH ITS PCB'S SENFLD FIELDS: EMPNO, DEPT (NOT TO CHANGE),  *
      * NAME. RETRIEVES, QUALIFIES ON A FIELD IT DOES NOT SEE (AK),    *
      * REPLACES THE NAME, TRIES THE DEPARTMENT (DA), INSERTS ONE AND  *
      * WALKS THEM ALL, SHOWING EACH STATUS AND ITS I/O AREA.          *
      *****************************************************************
      * SPDX-License-Identifier: Apache-2.0
       IDENTIFICATION DIVISION.
       PROGRAM-ID. EMPFLS.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       01  F-GU              PIC X(4) VALUE 'GU  '.
       01  F-GN              PIC X(4) VALUE 'GN  '.
       01  F-GHU             PIC X(4) VALUE 'GHU '.
       01  F-REPL            PIC X(4) VALUE 'REPL'.
       01  F-ISRT            PIC X(4) VALUE 'ISRT'.
       01  SSA-E001          PIC X(24) VALUE 'EMPL    (EMPNO    =E001)'.
       01  SSA-EMPL          PIC X(9)  VALUE 'EMPL     '.
       01  SSA-SALARY.
           05 FILLER         PIC X(19) VALUE 'EMPL    (SALARY   ='.
           05 FILLER         PIC X(3)  VALUE X'00500C'.
           05 FILLER         PIC X     VALUE ')'.
      * THE VIEW THE SENFLDS GIVE: 17 BYTES, THEN WHAT NO CALL TOUCHES.
       01  EMP-AREA.
           05 EV-EMPNO       PIC X(4).
           05 EV-DEPT        PIC X(5).
           05 EV-GAP         PIC X(2).
           05 EV-NAME        PIC X(6).
           05 EV-PAST        PIC X(3) VALUE '###'.
       LINKAGE SECTION.
       01  EMP-PCB.
           05 EP-DBD         PIC X(8).
           05 EP-LEVEL       PIC XX.
           05 EP-STATUS      PIC XX.
           05 FILLER         PIC X(8).
           05 EP-SEGNAME     PIC X(8).
           05 FILLER         PIC X(8).
           05 EP-KEYFB       PIC X(4).
       PROCEDURE DIVISION.
           ENTRY 'DLITCBL' USING EMP-PCB.
           CALL 'CBLTDLI' USING F-GU EMP-PCB EMP-AREA SSA-E001
           DISPLAY 'GU ' EP-STATUS ' [' EMP-AREA ']'
           CALL 'CBLTDLI' USING F-GU EMP-PCB EMP-AREA SSA-SALARY
           DISPLAY 'WAGE ' EP-STATUS
           CALL 'CBLTDLI' USING F-GHU EMP-PCB EMP-AREA SSA-E001
           MOVE 'Anna' TO EV-NAME
           CALL 'CBLTDLI' USING F-REPL EMP-PCB EMP-AREA
           DISPLAY 'REPL ' EP-STATUS
           CALL 'CBLTDLI' USING F-GHU EMP-PCB EMP-AREA SSA-E001
           MOVE 'BUYER' TO EV-DEPT
           CALL 'CBLTDLI' USING F-REPL EMP-PCB EMP-AREA
           DISPLAY 'NOREPL ' EP-STATUS
           MOVE 'E009' TO EV-EMPNO
           MOVE 'STOCK' TO EV-DEPT
           MOVE 'xx' TO EV-GAP
           MOVE 'Bo' TO EV-NAME
           CALL 'CBLTDLI' USING F-ISRT EMP-PCB EMP-AREA SSA-EMPL
           DISPLAY 'ISRT ' EP-STATUS
           CALL 'CBLTDLI' USING F-GU EMP-PCB EMP-AREA SSA-EMPL
           PERFORM UNTIL EP-STATUS NOT = '  '
               DISPLAY 'EMP ' EP-KEYFB ' [' EMP-AREA ']'
               CALL 'CBLTDLI' USING F-GN EMP-PCB EMP-AREA SSA-EMPL
           END-PERFORM
           DISPLAY 'END ' EP-STATUS
           GOBACK.
