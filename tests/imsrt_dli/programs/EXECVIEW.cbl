      * EXECVIEW: EXEC DLI commands on a PCB that sees CUSTOMER by its
      * key only (PROCOPT=K) and ORDER through SENFLD fields (the date
      * first, then the number): what reaches each INTO area and what
      * FROM stores.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. EXECVIEW.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       01 CUST        PIC X(40) VALUE ALL '*'.
       01 ORD         PIC X(20) VALUE ALL '*'.
       PROCEDURE DIVISION.
           EXEC DLI GU USING PCB(2) SEGMENT(CUSTOMER) INTO(CUST)
                SEGLENGTH(40) WHERE(CUSTNO = 'C00001') END-EXEC
           DISPLAY 'KEY ' DIBSTAT '/' DIBSEGM '/' CUST
           EXEC DLI GU USING PCB(2) SEGMENT(CUSTOMER) INTO(CUST)
                SEGLENGTH(40) WHERE(CUSTNO = 'C00001')
                SEGMENT(ORDER) INTO(ORD) SEGLENGTH(20) END-EXEC
           DISPLAY 'PATH ' DIBSTAT '/' DIBSEGM '/' CUST '/' ORD
           MOVE '20240202' TO ORD(1:8)
           EXEC DLI REPL USING PCB(2) SEGMENT(ORDER) FROM(ORD)
                SEGLENGTH(20) END-EXEC
           DISPLAY 'REPL ' DIBSTAT
           MOVE '2025010100000009' TO ORD(1:16)
           EXEC DLI ISRT USING PCB(2) SEGMENT(CUSTOMER)
                WHERE(CUSTNO = 'C00002')
                SEGMENT(ORDER) FROM(ORD) SEGLENGTH(20) END-EXEC
           DISPLAY 'ISRT ' DIBSTAT
           GOBACK.
