 APPLCTN PSB=P1,PGMTYPE=BATCH
 TRANSACT CODE=(T1,T2),PROCLIM=(5,1),SPA=(80,,)  REMARK
* COMMENT
 TRANSACT CODE=T3,                                                     X
               MSGTYPE=(MULTSEG,RESPONSE)
