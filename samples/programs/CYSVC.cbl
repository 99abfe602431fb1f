      *****************************************************************
      * HARBOUR CYCLES - CYSVC, THE WORKSHOP'S SERVICE BOOKING (MPP)   *
      *                                                               *
      *   CYSVC custno                 LISTS THE CUSTOMER'S BIKES      *
      *   CYSVC custno frameno date mechanic                          *
      *                                BOOKS A SERVICE FOR THE BIKE   *
      *                                AND PRINTS ITS WORK ORDER      *
      *                                                               *
      * PSB CYSVCPSB: PRTPCB (THE WORKSHOP PRINTER), ALTPCB, SVCPCB    *
      * (CYCLEDB) AND STKPCB (STOCKDB), AFTER THE I/O PCB.            *
      *****************************************************************
      * SPDX-License-Identifier: Apache-2.0
       IDENTIFICATION DIVISION.
       PROGRAM-ID. CYSVC.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       01  F-GU              PIC X(4) VALUE 'GU  '.
       01  F-GNP             PIC X(4) VALUE 'GNP '.
       01  F-ISRT            PIC X(4) VALUE 'ISRT'.
       01  SSA-CUSTOMER.
           05 FILLER         PIC X(19) VALUE 'CUSTOMER(CUSTNO   ='.
           05 SSA-CUSTNO     PIC X(8).
           05 FILLER         PIC X     VALUE ')'.
       01  SSA-BIKE-KEY.
           05 FILLER         PIC X(19) VALUE 'BIKE    (FRAMENO  ='.
           05 SSA-FRAMENO    PIC X(12).
           05 FILLER         PIC X     VALUE ')'.
       01  SSA-BIKE          PIC X(9)  VALUE 'BIKE     '.
       01  SSA-SERVICE       PIC X(9)  VALUE 'SERVICE  '.
       01  IN-MSG.
           05 IN-LL          PIC S9(4) COMP.
           05 IN-ZZ          PIC S9(4) COMP.
           05 IN-TEXT        PIC X(80).
       01  OUT-MSG.
           05 OUT-LL         PIC S9(4) COMP.
           05 OUT-ZZ         PIC S9(4) COMP VALUE 0.
           05 OUT-TEXT       PIC X(80).
       01  REQUEST.
           05 R-TRAN         PIC X(8).
           05 R-CUSTNO       PIC X(8).
           05 R-FRAMENO      PIC X(12).
           05 R-DATE         PIC X(8).
           05 R-MECHANIC     PIC X(8).
       01  CUSTOMER-SEG.
           05 CUSTNO         PIC X(8).
           05 CUSTNAME       PIC X(40).
           05 PHONE          PIC X(16).
           05 FILLER         PIC X(96).
       01  BIKE-SEG.
           05 FRAMENO        PIC X(12).
           05 MAKE           PIC X(20).
           05 MODEL          PIC X(30).
           05 BOUGHT         PIC X(8).
           05 FILLER         PIC X(20).
       01  SERVICE-SEG.
           05 SVC-LL         PIC S9(4) COMP VALUE 60.
           05 SVCDATE        PIC X(8).
           05 MECHANIC       PIC X(8).
           05 LABOUR         PIC S9(7) COMP-3 VALUE 0.
           05 NOTES          PIC X(38).
       01  BIKES             PIC 99.
       LINKAGE SECTION.
       01  IO-PCB.
           05 IO-LTERM       PIC X(8).
           05 FILLER         PIC XX.
           05 IO-STATUS      PIC XX.
       01  SVC-PCB.
           05 SVC-DBD        PIC X(8).
           05 SVC-LEVEL      PIC XX.
           05 SVC-STATUS     PIC XX.
       01  STK-PCB.
           05 STK-DBD        PIC X(8).
           05 STK-LEVEL      PIC XX.
           05 STK-STATUS     PIC XX.
       01  PRT-PCB.
           05 PRT-LTERM      PIC X(8).
           05 FILLER         PIC XX.
           05 PRT-STATUS     PIC XX.
       01  ALT-PCB.
           05 ALT-LTERM      PIC X(8).
           05 FILLER         PIC XX.
           05 ALT-STATUS     PIC XX.
       PROCEDURE DIVISION.
           ENTRY 'DLITCBL' USING IO-PCB PRT-PCB ALT-PCB
                                 SVC-PCB STK-PCB.
           PERFORM WITH TEST AFTER UNTIL IO-STATUS = 'QC'
              MOVE SPACES TO IN-TEXT
              CALL 'CBLTDLI' USING F-GU IO-PCB IN-MSG
              EVALUATE IO-STATUS
                 WHEN '  '
                    PERFORM ONE-REQUEST
                 WHEN 'QC'
                    CONTINUE
                 WHEN OTHER
                    DISPLAY 'CYSVC: GU ON THE I/O PCB ANSWERED '
                            IO-STATUS
                    MOVE 8 TO RETURN-CODE
                    GOBACK
              END-EVALUATE
           END-PERFORM
           GOBACK.

       ONE-REQUEST.
           MOVE SPACES TO REQUEST
           UNSTRING IN-TEXT(1:IN-LL - 4) DELIMITED BY ALL SPACE
              INTO R-TRAN R-CUSTNO R-FRAMENO R-DATE R-MECHANIC
           MOVE R-CUSTNO TO SSA-CUSTNO
           CALL 'CBLTDLI' USING F-GU SVC-PCB CUSTOMER-SEG SSA-CUSTOMER
           IF SVC-STATUS NOT = '  '
              STRING 'NO CUSTOMER ' R-CUSTNO DELIMITED BY SIZE
                 INTO OUT-TEXT
              PERFORM REPLY
           ELSE
              IF R-FRAMENO = SPACES
                 PERFORM LIST-BIKES
              ELSE
                 PERFORM BOOK-SERVICE
              END-IF
           END-IF.

       LIST-BIKES.
           STRING 'CUSTOMER ' CUSTNO ' ' CUSTNAME DELIMITED BY SIZE
              INTO OUT-TEXT
           PERFORM REPLY
           MOVE 0 TO BIKES
           PERFORM WITH TEST AFTER UNTIL SVC-STATUS NOT = '  '
              CALL 'CBLTDLI' USING F-GNP SVC-PCB BIKE-SEG SSA-BIKE
              IF SVC-STATUS = '  '
                 ADD 1 TO BIKES
                 STRING '  BIKE ' FRAMENO ' ' MAKE ' ' MODEL
                    DELIMITED BY SIZE INTO OUT-TEXT
                 PERFORM REPLY
              END-IF
           END-PERFORM
           IF BIKES = 0
              MOVE '  NO BIKES' TO OUT-TEXT
              PERFORM REPLY
           END-IF.

       BOOK-SERVICE.
           MOVE R-FRAMENO TO SSA-FRAMENO
           MOVE R-DATE TO SVCDATE
           MOVE R-MECHANIC TO MECHANIC
           MOVE 'BOOKED AT THE COUNTER' TO NOTES
           CALL 'CBLTDLI' USING F-ISRT SVC-PCB SERVICE-SEG
                                SSA-CUSTOMER SSA-BIKE-KEY SSA-SERVICE
           EVALUATE SVC-STATUS
              WHEN '  '
                 STRING 'SERVICE BOOKED FOR ' R-FRAMENO ' ON ' R-DATE
                    ' WITH ' R-MECHANIC DELIMITED BY SIZE INTO OUT-TEXT
                 PERFORM REPLY
                 STRING 'WORK ORDER ' R-DATE ' ' R-MECHANIC ' BIKE '
                    R-FRAMENO ' OF ' CUSTNAME DELIMITED BY SIZE
                    INTO OUT-TEXT
                 PERFORM PRINT-LINE
              WHEN 'GE'
                 STRING 'NO BIKE ' R-FRAMENO ' FOR CUSTOMER ' R-CUSTNO
                    DELIMITED BY SIZE INTO OUT-TEXT
                 PERFORM REPLY
              WHEN OTHER
                 STRING 'SERVICE NOT BOOKED: STATUS ' SVC-STATUS
                    DELIMITED BY SIZE INTO OUT-TEXT
                 PERFORM REPLY
           END-EVALUATE.

       REPLY.
           COMPUTE OUT-LL = 4 + FUNCTION LENGTH(
                               FUNCTION TRIM(OUT-TEXT TRAILING))
           CALL 'CBLTDLI' USING F-ISRT IO-PCB OUT-MSG
           MOVE SPACES TO OUT-TEXT.

       PRINT-LINE.
           COMPUTE OUT-LL = 4 + FUNCTION LENGTH(
                               FUNCTION TRIM(OUT-TEXT TRAILING))
           CALL 'CBLTDLI' USING F-ISRT PRT-PCB OUT-MSG
           MOVE SPACES TO OUT-TEXT.
