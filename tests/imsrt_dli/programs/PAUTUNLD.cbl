      *****************************************************************
      * PAUTUNLD - UNLOADS DBPAUTP0 UNDER PSB DLIGSAMP: READS IT WITH  *
      * GN TO THE END (PROCOPT=GOTP) AND WRITES EACH SUMMARY TO THE    *
      * GSAM DATABASE PASFLDBD (100-BYTE RECORDS) AND EACH DETAIL TO   *
      * PADFLDBD (200-BYTE RECORDS), AS CARDDEMO'S UNLOAD DOES.        *
      *****************************************************************
      * SPDX-License-Identifier: Apache-2.0
       IDENTIFICATION DIVISION.
       PROGRAM-ID. PAUTUNLD.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       01  F-GN              PIC X(4) VALUE 'GN  '.
       01  F-ISRT            PIC X(4) VALUE 'ISRT'.
       01  IO-AREA           PIC X(200).
       01  SUMMARIES         PIC 9(4) VALUE 0.
       01  DETAILS           PIC 9(4) VALUE 0.
       LINKAGE SECTION.
       01  PAUT-PCB.
           05 PP-DBD         PIC X(8).
           05 PP-LEVEL       PIC XX.
           05 PP-STATUS      PIC XX.
           05 FILLER         PIC X(8).
           05 PP-SEGNAME     PIC X(8).
           05 FILLER         PIC X(8).
           05 PP-KEYFB       PIC X(14).
       01  SUMMARY-GSAM.
           05 SG-DBD         PIC X(8).
           05 FILLER         PIC XX.
           05 SG-STATUS      PIC XX.
       01  DETAIL-GSAM.
           05 DG-DBD         PIC X(8).
           05 FILLER         PIC XX.
           05 DG-STATUS      PIC XX.
       PROCEDURE DIVISION.
           ENTRY 'DLITCBL' USING PAUT-PCB SUMMARY-GSAM DETAIL-GSAM.
           CALL 'CBLTDLI' USING F-GN PAUT-PCB IO-AREA
           PERFORM UNTIL PP-STATUS NOT = '  ' AND PP-STATUS NOT = 'GA'
                         AND PP-STATUS NOT = 'GK'
               IF PP-SEGNAME = 'PAUTSUM0'
                   CALL 'CBLTDLI' USING F-ISRT SUMMARY-GSAM IO-AREA
                   ADD 1 TO SUMMARIES
                   IF SG-STATUS NOT = '  '
                       DISPLAY 'GSAM ' SG-DBD ' ' SG-STATUS
                   END-IF
               ELSE
                   CALL 'CBLTDLI' USING F-ISRT DETAIL-GSAM IO-AREA
                   ADD 1 TO DETAILS
                   IF DG-STATUS NOT = '  '
                       DISPLAY 'GSAM ' DG-DBD ' ' DG-STATUS
                   END-IF
               END-IF
               CALL 'CBLTDLI' USING F-GN PAUT-PCB IO-AREA
           END-PERFORM
           DISPLAY 'END ' PP-STATUS ' SUMMARIES ' SUMMARIES
                   ' DETAILS ' DETAILS
           GOBACK.
