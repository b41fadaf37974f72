NAME        
ROWS
 N  Obj     
 E  r0      
 E  r1      
 G  r2      
 E  r3      
 L  r4      
 L  r5      
 L  r6      
COLUMNS
    c0        r1        39.920000000000002
    c0        r6        255.80000000000001
    c1        Obj       7.25
    c1        r1        0.95620000000000005
    c1        r3        -23560
    c1        r5        2
    c1        r6        3479
    MARK0000  'MARKER'                 'INTORG'
    c2        Obj       5.7599999999999998
    c2        r0        -4
    c2        r1        78990
    c2        r2        25.84
    c2        r3        -0.60260000000000002
    c2        r6        0.065390000000000004
    MARK0001  'MARKER'                 'INTEND'
    c3        Obj       -8.9000000000000004
    c3        r1        1267
    c3        r6        5.2720000000000002
    c4        Obj       3.5099999999999998
    c4        r1        -0.050439999999999999
    c4        r2        -128.09999999999999
    c4        r6        -2.863
    c5        r1        -0.054960000000000002
    c5        r4        1
    c5        r6        -5636
    MARK0002  'MARKER'                 'INTORG'
    c6        Obj       -0.84999999999999998
    c6        r0        -2
    c6        r1        -2.4649999999999999
    c6        r2        55150
    c6        r4        1
    c6        r5        1
    c6        r6        -527.10000000000002
    MARK0003  'MARKER'                 'INTEND'
RHS
    RHS_V     r0        -4
    RHS_V     r1        81610.59272044299
    RHS_V     r2        -265.82975980644153
    RHS_V     r3        -84385.515884244815
    RHS_V     r4        14.441217654750805
    RHS_V     r5        37.163405202397691
    RHS_V     r6        -6598.0214387253382
RANGES
    RANGE     r4        12
    RANGE     r5        31
    RANGE     r6        823.67248681191086
BOUNDS
 LO BOUND     c0        -5
 UP BOUND     c0        5
 UP BOUND     c1        10
 BV BOUND     c2      
 UP BOUND     c3        5
 LO BOUND     c4        -2
 UP BOUND     c4        3
 MI BOUND     c5      
 UP BOUND     c5        5
 MI BOUND     c6      
 UI BOUND     c6        10
ENDATA
